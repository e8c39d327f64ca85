#pragma once

// The material association of a model node: per mesh, the material node that colours it, named by
// that node's 64-bit UID. Kept in the model controls' arbitrary-data parameter 8 as three sets, one
// per model type (OBJ file, primitive, extrusion), read and written by MaterialAssociationDataHandler;
// the model node holds the handler and its association state (MaterialAssociationState).
//
// Stored form, the payload of a flat data block (framework/arb), little-endian and unaligned, texts
// as bytes and a NUL:
//   int32 set count S; S sets: u8 "defaultValues", int32 mesh count M, M entries: u8 switched on,
//   mesh name NUL, u64 material UID, int32 connector index, int32 connection index, material node
//   name NUL.
// Three new empty sets take 19 bytes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "framework/memory/GR_MemManagedClass.h"
#include "framework/memory/MemManagedVector.h"
#include "nodes/data_handlers/ControlsDataFunctions.h"

class GRFX_JsonItem;
class QuorvaleBasicNode;

// One mesh's association.
class MeshAssociationData {
public:
    std::uint8_t switchedOn = 1;
    std::string meshName;
    std::uint64_t materialUID = 0; // 0: no material
    std::string materialNodeName;  // as shown to the user
    std::int32_t connectorIndex = 0;
    std::int32_t connectionIndex = 0;
    // The linked material node with materialUID; filled by validation, never stored.
    QuorvaleBasicNode* connectedNode = nullptr;
};

bool operator==(const MeshAssociationData& a, const MeshAssociationData& b);

// The associations of one model type. Entries live in a deque so that a read which keeps or adds
// entries leaves the addresses of the kept ones (held by model bundles' mesh entries) valid.
class MaterialAssociationDataSet {
public:
    std::uint8_t defaultValues = 1;
    std::deque<MeshAssociationData> meshes;
};

// A UID as it may appear in stored association data, and the UID that node has now.
struct UIDConversionPair {
    std::uint64_t storedUID = 0;
    std::uint64_t currentUID = 0;
};

inline bool operator==(const UIDConversionPair& a, const UIDConversionPair& b) {
    return a.storedUID == b.storedUID && a.currentUID == b.currentUID;
}

using UIDConversionList = MemManagedVector<UIDConversionPair>;

// Places of the sets in the set list, by model type minus 1.
enum MaterialAssociationSetIndex : std::int32_t {
    kMaterialAssociationFileSet = 0,
    kMaterialAssociationPrimitiveSet = 1,
    kMaterialAssociationExtrusionSet = 2,
    kMaterialAssociationSetCount = 3,
};

// Bytes of the stored payload's fixed parts.
inline constexpr std::size_t kMaterialAssociationCountBytes = 4;
inline constexpr std::size_t kMaterialAssociationSetBytes = 5;    // defaultValues, mesh count
inline constexpr std::size_t kMaterialAssociationEntryBytes = 19; // with both texts empty

class MaterialAssociationDataHandler : public ControlsDataFunctions {
public:
    MaterialAssociationDataHandler();
    MaterialAssociationDataHandler(const MaterialAssociationDataHandler&) = delete;
    MaterialAssociationDataHandler& operator=(const MaterialAssociationDataHandler&) = delete;
    ~MaterialAssociationDataHandler() override = default;

    // Writes the three sets as a new block with a fresh unique number, which becomes the block UID.
    A_Err SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic) override;
    // Reads the stream's block at the time (ReadStoredBlock). A damaged block gives
    // PF_Err_INTERNAL_STRUCT_DAMAGED.
    A_Err GetParamValue(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                        const SPBasicSuite* basic) override;
    // Takes the "sets" of a preset value: set i (i < 3) its "defaultValues" and its "meshes", one entry
    // per member in order, named by the member. Each member is checked: a damaged one keeps the
    // default of a new entry (or the set keeps what it had) and is reported; the rest is taken. False,
    // with nothing changed, when the value has no "sets" array.
    bool SetDataWithJson(const GRFX_JsonItem* value) override;
    // {"time": 0, "value": {"sets": [...]}}, UIDs as decimal texts.
    GRFX_JsonItem* GetDataToJson() override;

    // The payload of the three sets, and the whole block with the given unique number.
    std::vector<unsigned char> Payload() const;
    std::vector<unsigned char> StoredBlock(std::uint64_t uniqueNumber) const;
    // Reads a stored block of `size` bytes, checking every count and text end against the payload. A
    // block without payload leaves the sets as they are; a count above 3 reads the first three sets,
    // one below 3 leaves the others as they are. Either way the block UID becomes the block's number.
    // A damaged block (header, a negative count, a count or text running past the payload) is
    // refused and reported: false, the sets back to three new empty ones and the block UID 0, so
    // nothing of the damaged block nor of an earlier one is taken for it.
    bool ReadStoredBlock(const void* bytes, std::size_t size);

    // Applies the pairs in order: each replaces, in every entry of every set, a material UID equal to
    // its stored UID by its current UID (so a later pair may convert the result of an earlier one).
    // Pairs that changed at least one entry are appended to `changed` when it is given.
    void ApplyConversion(std::span<const UIDConversionPair> pairs, UIDConversionList* changed = nullptr);
    void ApplyConversion(std::span<const std::pair<std::uint64_t, std::uint64_t>> pairs);

    // Three new empty sets, block UID 0.
    void Reset();

    MaterialAssociationDataSet& Set(int index) { return sets[index]; }
    const MaterialAssociationDataSet& Set(int index) const { return sets[index]; }

    // The set list: the three sets in the order file, primitive, extrusion.
    MaterialAssociationDataSet* setList[kMaterialAssociationSetCount];
    MaterialAssociationDataSet sets[kMaterialAssociationSetCount];
    // The unique number of the block the sets were last read from or written to; 0 before either.
    std::uint64_t blockUID = 0;
};

// ---- The model node's association state and operations ----

// The linked node with a UID (the first over all connectors and their links), or null.
using LinkedNodeByUID = std::function<QuorvaleBasicNode*(std::uint64_t)>;

struct MaterialAssociationState {
    MaterialAssociationDataSet* currentSet = nullptr;
    std::int32_t currentSetIndex = -1;
    // Applied to the data read from the block whose UID is conversionUID.
    UIDConversionList conversionList;
    std::uint64_t conversionUID = 0;
};

// After parameter 8 has been read into the handler: applies the conversion list when it belongs to the
// block read, then selects the set of the model type (1 file, 2 primitive, 3 extrusion); any other
// type leaves no current set.
void ChooseMaterialAssociationSet(MaterialAssociationDataHandler& handler, MaterialAssociationState& state,
                                  std::int32_t modelType, const LinkedNodeByUID& linked);
// Makes set `setIndex` current and validates it. The primitive and extrusion sets get one entry
// "Default" / "None" with UID 0 when they have none; the file set's entries come from the editor.
void SelectMaterialAssociationSet(MaterialAssociationDataHandler& handler, MaterialAssociationState& state,
                                  std::int32_t setIndex, const LinkedNodeByUID& linked);
// Each entry of the current set gets the linked node with its material UID; an entry whose UID names
// no linked node gets UID 0.
void ValidateMaterialAssociationSet(MaterialAssociationState& state, const LinkedNodeByUID& linked);
// The current set's place in the handler's set list; -1 when none.
std::int32_t MaterialAssociationSetIndexOf(const MaterialAssociationDataHandler& handler,
                                           const MaterialAssociationState& state);
// The first entry of the current set served by `node`; null without a current set or a match.
MeshAssociationData* FindMeshByConnectedNode(const MaterialAssociationState& state,
                                             const QuorvaleBasicNode* node);
// Applies the conversion list to the held data when it belongs to the block held; the pairs that
// changed an entry are appended to `changed` (when given).
void FilterMaterialAssociation(MaterialAssociationDataHandler& handler, const MaterialAssociationState& state,
                               UIDConversionList* changed);
// Before the node's record is written, with parameter 8 just read into the handler: takes in the
// pairs of nodes given new UIDs, ties the list to the block read, and keeps the pairs that change an
// entry of it. A pair whose current UID is renamed again (a copy of a copy) follows the rename, so
// the list always leads from the UIDs in the block to the UIDs the material nodes have now.
void KeepMaterialAssociationConversions(MaterialAssociationDataHandler& handler,
                                        MaterialAssociationState& state,
                                        std::span<const std::pair<std::uint64_t, std::uint64_t>> renamed);
// After a preset was applied, with parameter 8 read into the handler: the node's list, then the pairs
// of the nodes the preset made (the caller then writes the data back).
void ApplyPresetMaterialConversions(MaterialAssociationDataHandler& handler,
                                    const MaterialAssociationState& state,
                                    std::span<const std::pair<std::uint64_t, std::uint64_t>> renamed);
// The model preset's "general" object {"uidConversion": {"<stored>": "<current>", ...}}, with the
// association just read; null when the list is empty or belongs to another block. The caller owns it.
GRFX_JsonItem* MaterialAssociationConversionToJson(const MaterialAssociationDataHandler& handler,
                                                   const MaterialAssociationState& state);
// Appends the pairs of a "general" object's "uidConversion" members, in order. A member that is no
// pair of decimal UIDs is reported and skipped; the others are taken. Returns the pairs appended.
std::size_t MaterialAssociationConversionFromJson(const GRFX_JsonItem* general,
                                                  MaterialAssociationState& state);

// A UID's decimal text, and the UID of a decimal text of 1 to 20 digits within 64 bits (false for any
// other text).
std::string MaterialUIDText(std::uint64_t uid);
bool ParseMaterialUID(const char* text, std::uint64_t* uid);
