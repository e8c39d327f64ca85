#pragma once

// The two structured values of the override ("Source") node: parameter 8 holds an OverrideDataValue,
// the override catalogue's groups, targets and parameters with their switches; parameter 29 holds a
// list of host layer IDs, the layer set. Both are stored as the payload of a flat data block
// (framework/arb), little-endian and unaligned, texts as bytes and a NUL:
//
//   override value: int32 marker 31415926, int32 version, int32 target count T, T targets (u8 on,
//   key NUL, label NUL), int32 parameter count P, P parameters (u8 on, int32 controls index, key NUL,
//   label NUL, int32 entry count A, A entries: name NUL, target NUL), int32 group count G, G groups
//   (u8 on, key NUL, label NUL, int32 n, n parameter places, int32 m, m target places). The older form
//   has no marker and no version and starts with T. An empty value takes 20 bytes.
//   layer-ID list: int32 count, count int32 layer IDs.
//
// Every reader here checks counts, text ends and places against the payload and the lists: a damaged
// value is refused and reported and the held value stays as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/data_handlers/ParamDataHandlers.h"

class GRFX_JsonItem;

inline constexpr std::int32_t kOverrideDataMarker = 31415926;
inline constexpr std::int32_t kOverrideDataVersion = 2;
// The fixed text fields of groups and affected entries: 63 bytes and a NUL.
inline constexpr std::size_t kOverrideFieldSize = 64;

struct OverrideTargetData {
    std::uint8_t switchedOn = 0;
    std::string key;
    std::string label;
};

// One parameter of a node that receives the value: its key in that node's preset table, and the key
// of the target it belongs to.
struct OverrideAffectedParam {
    char name[kOverrideFieldSize] = {};
    char target[kOverrideFieldSize] = {};
};

struct OverrideParamData {
    std::uint8_t switchedOn = 0;
    std::int32_t controlsIndex = 0; // the override node's parameter that carries the value
    std::int32_t place = 0;         // position in the params list; never stored
    std::string key;
    std::string label;
    std::vector<OverrideAffectedParam> affected;
    std::vector<std::int32_t> declaredEntries; // working state of the catalogue refresh; never stored
};

struct OverrideGroupData {
    std::uint8_t switchedOn = 0;
    char key[kOverrideFieldSize] = {};
    char label[kOverrideFieldSize] = {};
    std::vector<std::int32_t> params;  // places in the params list
    std::vector<std::int32_t> targets; // places in the targets list
    // Working state of the catalogue refresh; never stored.
    std::vector<std::int32_t> currentParams;
    std::vector<std::int32_t> currentTargets;
    std::uint8_t declared = 0;
};

struct OverrideDataValue {
    std::int32_t marker = kOverrideDataMarker;
    std::int32_t version = kOverrideDataVersion; // after a read: the stored version (0 without marker)
    std::vector<OverrideTargetData> targets;
    std::vector<OverrideParamData> params;
    std::vector<OverrideGroupData> groups;
};

// Same stored content (switches, keys, labels, indices, entries, places); working lists and places of
// the parameters are not compared.
bool operator==(const OverrideDataValue& a, const OverrideDataValue& b);

// Copies `text` into a 64-byte field. A text of more than 63 bytes is cut at 63 bytes on a UTF-8
// character boundary and reported under `what`; false then.
bool CopyOverrideField(char (&field)[kOverrideFieldSize], std::string_view text, const char* what);

// ---- Override value ----

std::vector<unsigned char> OverrideDataPayload(const OverrideDataValue& value);
// Reads a payload of `length` bytes (either form; `value` keeps its marker). False, `value`
// unchanged, when a count is negative or runs past the payload, a text has no NUL inside it, or a
// group names a place outside the lists.
bool ReadOverrideDataPayload(const void* payload, std::size_t length, OverrideDataValue* value);
// The JSON form {"dataVersion": 2, "targets": {...}, "params": {...}, "groups": {...}} as a new item
// (owned by the caller), written with the framework's JSON escaping.
GRFX_JsonItem* OverrideDataToJson(const OverrideDataValue& value);
// Reads the JSON form (either object form). A member that is missing takes the default (off, empty
// label, index 0); a group place naming a key the value does not have is dropped and reported; a
// member of the wrong kind refuses the whole value: false, `value` unchanged.
bool OverrideDataFromJson(const GRFX_JsonItem* item, OverrideDataValue* value);

class OverrideDataHandler : public ArbDataHandlerBase {
public:
    OverrideDataHandler() { converts = 1; }

    // Takes the JSON form (OverrideDataFromJson).
    bool SetDataWithJson(const GRFX_JsonItem* value) override;
    // {"time": 0, "value": the JSON form}.
    GRFX_JsonItem* GetDataToJson() override;
    std::vector<unsigned char> Payload() const override;
    // A block without payload leaves the value as it is.
    bool ReadBlock(const void* block, std::size_t size) override;

    OverrideDataValue data;

protected:
    bool PreExpression() const override { return true; }
};

// ---- Layer-ID list ----

std::vector<unsigned char> LayerIDArrayPayload(const std::vector<std::int32_t>& ids);

class LayerIDArrayDataHandler : public ArbDataHandlerBase {
public:
    LayerIDArrayDataHandler() { converts = 1; }

    // Takes "layerIDs"; an empty array leaves the list as it is. False (list unchanged) when it is
    // missing or holds anything but numbers within 32 bits. Bound to a preset handler, each ID is
    // mapped to the layer the preset made for it, as a layer parameter's is (0 when it lists none).
    bool SetDataWithJson(const GRFX_JsonItem* value) override;
    // {"time": 0, "value": {"layerIDs": [...]}}; bound to a preset handler, the layers are also
    // listed among the preset's peripherals.
    GRFX_JsonItem* GetDataToJson() override;
    std::vector<unsigned char> Payload() const override;
    // A block without payload or with a stored count of 0 leaves the list as it is; a negative count or
    // one running past the payload is refused.
    bool ReadBlock(const void* block, std::size_t size) override;

    std::vector<std::int32_t> layerIDs;

protected:
    bool PreExpression() const override { return true; }
};
