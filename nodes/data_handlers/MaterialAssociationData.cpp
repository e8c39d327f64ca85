#include "nodes/data_handlers/MaterialAssociationData.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/json/GRFX_JsonAccess.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/report/GRFX_Report.h"
#include "framework/serialize/GRFX_PayloadBytes.h"
#include "framework/uid/GR_UID.h"
#include "nodes/data_handlers/ParamDataHandlers.h"

using grfx_json::ExactMember;
using grfx_json::TextOf;

namespace {

// ---- Stored form ----

struct ReadSet {
    std::uint8_t defaultValues = 1;
    std::vector<MeshAssociationData> meshes;
};

// Reads one set; false when a count or text runs past the payload.
bool ReadSetFrom(GRFX_PayloadReader& reader, ReadSet* set) {
    std::int32_t count = 0;
    if (!reader.Value(&set->defaultValues) || !reader.Count(kMaterialAssociationEntryBytes, &count))
        return false;
    set->meshes.resize(static_cast<std::size_t>(count));
    for (MeshAssociationData& mesh : set->meshes) {
        if (!reader.Value(&mesh.switchedOn) || !reader.Text(&mesh.meshName) ||
            !reader.Value(&mesh.materialUID) || !reader.Value(&mesh.connectorIndex) ||
            !reader.Value(&mesh.connectionIndex) || !reader.Text(&mesh.materialNodeName))
            return false;
    }
    return true;
}

// Copies the entries into the set in place: kept entries keep their addresses.
template <class List> void TakeEntries(MaterialAssociationDataSet& set, List&& entries) {
    set.meshes.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        set.meshes[i] = std::move(entries[i]);
        set.meshes[i].connectedNode = nullptr;
    }
}

// ---- JSON ----

const char* const kNewEntryNodeName = "";

void AppendQuoted(std::string* out, const std::string& text) {
    std::string escaped;
    GRFX_JsonItem::EscapeString(std::string_view(text), &escaped);
    out->push_back('"');
    out->append(escaped);
    out->push_back('"');
}

bool IsString(const GRFX_JsonItem* item) {
    return item != nullptr && item->type == GRFX_JSON_STRING;
}

// The members of an object item: a parsed object carries them itself; a built keyed member holds one
// unkeyed object with them.
const GRFX_JsonItem* ObjectOf(const GRFX_JsonItem* item) {
    if (item == nullptr || item->type != GRFX_JSON_OBJECT)
        return nullptr;
    if (item->children.size() == 1 && item->children[0] != nullptr && item->children[0]->key == nullptr &&
        item->children[0]->type == GRFX_JSON_OBJECT)
        return item->children[0];
    return item;
}

bool ToInt32(double number, std::int32_t* out) {
    const double t = std::trunc(number);
    if (!std::isfinite(t) || t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return false;
    *out = static_cast<std::int32_t>(t);
    return true;
}

// One mesh member: a new entry named by the member, each member checked.
MeshAssociationData EntryFromJson(const GRFX_JsonItem* member) {
    MeshAssociationData entry;
    entry.meshName = member->key != nullptr ? member->key : "";
    entry.materialNodeName = kNewEntryNodeName;
    const GRFX_JsonItem* object = ObjectOf(member);
    if (object == nullptr) {
        GRFX_Report("a mesh of a material association in preset data is no object; it gets no material");
        return entry;
    }
    if (const GRFX_JsonItem* enabled = ExactMember(object, "enabled")) {
        if (grfx_json::IsFiniteNumber(enabled))
            entry.switchedOn = enabled->number != 0 ? 1 : 0;
        else
            GRFX_Report("\"enabled\" of a material association is no number; the mesh stays switched on");
    }
    if (const GRFX_JsonItem* uid = ExactMember(object, "materialUID")) {
        if (!IsString(uid) || !ParseMaterialUID(TextOf(uid), &entry.materialUID)) {
            entry.materialUID = 0;
            GRFX_Report("\"materialUID\" of a material association is no decimal UID text; the mesh gets no "
                        "material");
        }
    }
    const struct {
        const char* key;
        std::int32_t* field;
    } indices[] = {{"connectorIndex", &entry.connectorIndex}, {"connectionIndex", &entry.connectionIndex}};
    for (const auto& index : indices) {
        if (const GRFX_JsonItem* item = ExactMember(object, index.key)) {
            if (!grfx_json::IsFiniteNumber(item) || !ToInt32(item->number, index.field)) {
                *index.field = 0;
                GRFX_Report(
                    "a connector or connection index of a material association is no 32-bit number; 0 is "
                    "kept");
            }
        }
    }
    if (const GRFX_JsonItem* name = ExactMember(object, "materialNodeName")) {
        if (IsString(name))
            entry.materialNodeName = TextOf(name);
        else
            GRFX_Report("\"materialNodeName\" of a material association is no text; the name stays empty");
    }
    return entry;
}

void ApplyPair(MaterialAssociationDataHandler& handler, std::uint64_t from, std::uint64_t to, bool* changed) {
    for (MaterialAssociationDataSet& set : handler.sets)
        for (MeshAssociationData& mesh : set.meshes)
            if (mesh.materialUID == from) {
                mesh.materialUID = to;
                *changed = true;
            }
}

} // namespace

bool operator==(const MeshAssociationData& a, const MeshAssociationData& b) {
    return a.switchedOn == b.switchedOn && a.meshName == b.meshName && a.materialUID == b.materialUID &&
           a.materialNodeName == b.materialNodeName && a.connectorIndex == b.connectorIndex &&
           a.connectionIndex == b.connectionIndex;
}

std::string MaterialUIDText(std::uint64_t uid) {
    char buffer[GR_UID64_TEXT_SIZE];
    GR_ConvertUID64ToString(uid, buffer);
    return buffer;
}

bool ParseMaterialUID(const char* text, std::uint64_t* uid) {
    return grfx_json::ParseUID(text, uid);
}

// ---- Handler ----

MaterialAssociationDataHandler::MaterialAssociationDataHandler() {
    for (int i = 0; i < kMaterialAssociationSetCount; ++i)
        setList[i] = &sets[i];
    converts = 1;
}

void MaterialAssociationDataHandler::Reset() {
    for (MaterialAssociationDataSet& set : sets) {
        set.defaultValues = 1;
        set.meshes.clear();
    }
    blockUID = 0;
}

std::vector<unsigned char> MaterialAssociationDataHandler::Payload() const {
    std::vector<unsigned char> out;
    GRFX_PutValue<std::int32_t>(&out, kMaterialAssociationSetCount);
    for (const MaterialAssociationDataSet* set : setList) {
        GRFX_PutValue<std::uint8_t>(&out, set->defaultValues);
        GRFX_PutValue<std::int32_t>(&out, static_cast<std::int32_t>(set->meshes.size()));
        for (const MeshAssociationData& mesh : set->meshes) {
            GRFX_PutValue<std::uint8_t>(&out, mesh.switchedOn);
            GRFX_PutText(&out, mesh.meshName);
            GRFX_PutValue<std::uint64_t>(&out, mesh.materialUID);
            GRFX_PutValue<std::int32_t>(&out, mesh.connectorIndex);
            GRFX_PutValue<std::int32_t>(&out, mesh.connectionIndex);
            GRFX_PutText(&out, mesh.materialNodeName);
        }
    }
    return out;
}

std::vector<unsigned char> MaterialAssociationDataHandler::StoredBlock(std::uint64_t uniqueNumber) const {
    const std::vector<unsigned char> payload = Payload();
    std::vector<unsigned char> block(GRFX_ArbBlockSize(payload.size()));
    GRFX_WriteArbBlock(block.data(), 0, uniqueNumber, payload.data(), payload.size());
    return block;
}

bool MaterialAssociationDataHandler::ReadStoredBlock(const void* bytes, std::size_t size) {
    GRFX_ArbBlockView view;
    const GRFX_ArbCheck check = GRFX_ReadArbBlock(bytes, size, &view);
    bool sound = check == GRFX_ArbCheck::ok;
    ReadSet read[kMaterialAssociationSetCount];
    std::int32_t count = 0;
    if (sound && view.length > 0) {
        GRFX_PayloadReader reader(view.payload, view.length);
        sound = reader.Value(&count) && count >= 0;
        for (std::int32_t i = 0; sound && i < count && i < kMaterialAssociationSetCount; ++i)
            sound = ReadSetFrom(reader, &read[i]);
    }
    if (!sound) {
        std::fprintf(stderr, "Quorvale: a stored material association is damaged (%s); it is not taken\n",
                     check == GRFX_ArbCheck::ok ? "a count or text runs past its data"
                                                : GRFX_ArbCheckText(check));
        Reset();
        return false;
    }
    for (std::int32_t i = 0; view.length > 0 && i < count && i < kMaterialAssociationSetCount; ++i) {
        setList[i]->defaultValues = read[i].defaultValues;
        TakeEntries(*setList[i], read[i].meshes);
    }
    blockUID = view.header.uid;
    return true;
}

A_Err MaterialAssociationDataHandler::SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID,
                                                    const SPBasicSuite* basic) {
    const std::uint64_t uid = GR_GenerateUID64();
    const A_Err err = SetStreamArbBlock(stream, pluginID, basic, StoredBlock(uid), time);
    if (err == A_Err(0))
        blockUID = uid;
    return err;
}

A_Err MaterialAssociationDataHandler::GetParamValue(AEGP_StreamRefH stream, const A_Time& time,
                                                    AEGP_PluginID pluginID, const SPBasicSuite* basic) {
    return ReadStreamArbBlock(
        stream, time, pluginID, basic, true,
        [this](const void* bytes, std::size_t size) { return ReadStoredBlock(bytes, size); });
}

bool MaterialAssociationDataHandler::SetDataWithJson(const GRFX_JsonItem* value) {
    const GRFX_JsonItem* object = ObjectOf(value);
    const GRFX_JsonItem* list = ExactMember(object, "sets");
    if (list == nullptr || list->type != GRFX_JSON_ARRAY) {
        GRFX_Report("a material association in preset data has no \"sets\" array; the association is kept");
        return false;
    }
    for (std::size_t i = 0; i < list->children.size() && i < std::size_t(kMaterialAssociationSetCount); ++i) {
        MaterialAssociationDataSet& set = *setList[i];
        const GRFX_JsonItem* element = ObjectOf(list->children[i]);
        if (element == nullptr) {
            GRFX_Report("a set of a material association in preset data is no object; the set is kept");
            continue;
        }
        if (const GRFX_JsonItem* flag = ExactMember(element, "defaultValues")) {
            if (grfx_json::IsFiniteNumber(flag))
                set.defaultValues = flag->number != 0 ? 1 : 0;
            else
                GRFX_Report("\"defaultValues\" of a material association is no number; the flag is kept");
        }
        if (const GRFX_JsonItem* meshes = ExactMember(element, "meshes")) {
            const GRFX_JsonItem* members = ObjectOf(meshes);
            if (members == nullptr) {
                GRFX_Report("\"meshes\" of a material association is no object; the meshes are kept");
                continue;
            }
            std::vector<MeshAssociationData> entries;
            entries.reserve(members->children.size());
            // Names are the meshes' keys: two members whose names read the same (through escapes, say)
            // would be written as one key; the first is taken, as for a repeated key.
            std::set<std::string> names;
            for (const GRFX_JsonItem* member : members->children) {
                if (member == nullptr)
                    continue;
                MeshAssociationData entry = EntryFromJson(member);
                if (!names.insert(entry.meshName).second) {
                    GRFX_Report(
                        "a mesh of a material association in preset data repeats an earlier mesh's name; the "
                        "first is taken");
                    continue;
                }
                entries.push_back(std::move(entry));
            }
            TakeEntries(set, entries);
        }
    }
    return true;
}

GRFX_JsonItem* MaterialAssociationDataHandler::GetDataToJson() {
    std::string text = "{\"time\": 0, \"value\": {\"sets\": [";
    for (int i = 0; i < kMaterialAssociationSetCount; ++i) {
        const MaterialAssociationDataSet& set = *setList[i];
        if (i > 0)
            text += ", ";
        text += "{\"defaultValues\": ";
        text += set.defaultValues != 0 ? "1" : "0";
        text += ", \"meshes\": {";
        bool first = true;
        for (const MeshAssociationData& mesh : set.meshes) {
            if (!first)
                text += ", ";
            first = false;
            AppendQuoted(&text, mesh.meshName);
            text += ": {\"enabled\": ";
            text += mesh.switchedOn != 0 ? "1" : "0";
            text += ", \"materialUID\": ";
            AppendQuoted(&text, MaterialUIDText(mesh.materialUID));
            text += ", \"connectorIndex\": " + std::to_string(mesh.connectorIndex);
            text += ", \"connectionIndex\": " + std::to_string(mesh.connectionIndex);
            text += ", \"materialNodeName\": ";
            AppendQuoted(&text, mesh.materialNodeName);
            text += "}";
        }
        text += "}}";
    }
    text += "]}}";
    auto item = std::make_unique<GRFX_JsonItem>();
    item->Parse(text);
    return item.release();
}

void MaterialAssociationDataHandler::ApplyConversion(std::span<const UIDConversionPair> pairs,
                                                     UIDConversionList* changed) {
    for (const UIDConversionPair& pair : pairs) {
        bool any = false;
        ApplyPair(*this, pair.storedUID, pair.currentUID, &any);
        if (any && changed != nullptr)
            changed->push_back(pair);
    }
}

void MaterialAssociationDataHandler::ApplyConversion(
    std::span<const std::pair<std::uint64_t, std::uint64_t>> pairs) {
    for (const auto& [from, to] : pairs) {
        bool any = false;
        ApplyPair(*this, from, to, &any);
    }
}

// ---- Model node operations ----

void ChooseMaterialAssociationSet(MaterialAssociationDataHandler& handler, MaterialAssociationState& state,
                                  std::int32_t modelType, const LinkedNodeByUID& linked) {
    state.currentSet = nullptr;
    state.currentSetIndex = -1;
    if (state.conversionUID == handler.blockUID)
        handler.ApplyConversion(std::span<const UIDConversionPair>(state.conversionList));
    if (modelType >= 1 && modelType <= kMaterialAssociationSetCount)
        SelectMaterialAssociationSet(handler, state, modelType - 1, linked);
}

void SelectMaterialAssociationSet(MaterialAssociationDataHandler& handler, MaterialAssociationState& state,
                                  std::int32_t setIndex, const LinkedNodeByUID& linked) {
    if (setIndex < 0 || setIndex >= kMaterialAssociationSetCount) {
        state.currentSet = nullptr;
        state.currentSetIndex = -1;
        return;
    }
    MaterialAssociationDataSet* set = handler.setList[setIndex];
    if (setIndex != kMaterialAssociationFileSet && set->meshes.empty()) {
        MeshAssociationData entry;
        entry.meshName = "Default";
        entry.materialNodeName = "None";
        set->meshes.push_back(entry);
    }
    state.currentSet = set;
    state.currentSetIndex = MaterialAssociationSetIndexOf(handler, state);
    ValidateMaterialAssociationSet(state, linked);
}

void ValidateMaterialAssociationSet(MaterialAssociationState& state, const LinkedNodeByUID& linked) {
    if (state.currentSet == nullptr)
        return;
    for (MeshAssociationData& mesh : state.currentSet->meshes) {
        mesh.connectedNode = nullptr;
        if (mesh.materialUID == 0)
            continue;
        mesh.connectedNode = linked ? linked(mesh.materialUID) : nullptr;
        if (mesh.connectedNode == nullptr)
            mesh.materialUID = 0;
    }
}

std::int32_t MaterialAssociationSetIndexOf(const MaterialAssociationDataHandler& handler,
                                           const MaterialAssociationState& state) {
    for (std::int32_t i = 0; i < kMaterialAssociationSetCount; ++i)
        if (state.currentSet != nullptr && handler.setList[i] == state.currentSet)
            return i;
    return -1;
}

MeshAssociationData* FindMeshByConnectedNode(const MaterialAssociationState& state,
                                             const QuorvaleBasicNode* node) {
    if (state.currentSet == nullptr || node == nullptr)
        return nullptr;
    for (MeshAssociationData& mesh : state.currentSet->meshes)
        if (mesh.connectedNode == node)
            return &mesh;
    return nullptr;
}

void FilterMaterialAssociation(MaterialAssociationDataHandler& handler, const MaterialAssociationState& state,
                               UIDConversionList* changed) {
    if (state.conversionUID == handler.blockUID)
        handler.ApplyConversion(std::span<const UIDConversionPair>(state.conversionList), changed);
}

void KeepMaterialAssociationConversions(MaterialAssociationDataHandler& handler,
                                        MaterialAssociationState& state,
                                        std::span<const std::pair<std::uint64_t, std::uint64_t>> renamed) {
    UIDConversionList& list = state.conversionList;
    for (const auto& [oldUID, newUID] : renamed) {
        // A pair leading to the renamed UID follows the rename (a copy of a copy).
        bool known = false;
        for (UIDConversionPair& pair : list) {
            if (pair.currentUID == oldUID)
                pair.currentUID = newUID;
            known = known || pair.storedUID == oldUID;
        }
        // The block itself may name the old UID; a pair that changes nothing is dropped below.
        if (!known)
            list.push_back(UIDConversionPair{oldUID, newUID});
    }
    state.conversionUID = handler.blockUID;
    UIDConversionList kept;
    handler.ApplyConversion(std::span<const UIDConversionPair>(list), &kept);
    list.assign(kept.begin(), kept.end());
}

void ApplyPresetMaterialConversions(MaterialAssociationDataHandler& handler,
                                    const MaterialAssociationState& state,
                                    std::span<const std::pair<std::uint64_t, std::uint64_t>> renamed) {
    handler.ApplyConversion(std::span<const UIDConversionPair>(state.conversionList));
    handler.ApplyConversion(renamed);
}

GRFX_JsonItem* MaterialAssociationConversionToJson(const MaterialAssociationDataHandler& handler,
                                                   const MaterialAssociationState& state) {
    if (state.conversionList.empty() || state.conversionUID != handler.blockUID)
        return nullptr;
    std::string text = "{\"uidConversion\": {";
    bool first = true;
    for (const UIDConversionPair& pair : state.conversionList) {
        if (!first)
            text += ", ";
        first = false;
        text.append("\"").append(MaterialUIDText(pair.storedUID)).append("\": \"");
        text.append(MaterialUIDText(pair.currentUID)).append("\"");
    }
    text += "}}";
    auto item = std::make_unique<GRFX_JsonItem>();
    item->Parse(text);
    return item.release();
}

std::size_t MaterialAssociationConversionFromJson(const GRFX_JsonItem* general,
                                                  MaterialAssociationState& state) {
    const GRFX_JsonItem* conversion = ObjectOf(ExactMember(ObjectOf(general), "uidConversion"));
    if (conversion == nullptr)
        return 0;
    std::size_t taken = 0;
    for (const GRFX_JsonItem* member : conversion->children) {
        UIDConversionPair pair;
        if (member == nullptr || !ParseMaterialUID(member->key, &pair.storedUID) || !IsString(member) ||
            !ParseMaterialUID(TextOf(member), &pair.currentUID)) {
            GRFX_Report(
                "a \"uidConversion\" member of a model preset is no pair of decimal UIDs; it is skipped");
            continue;
        }
        state.conversionList.push_back(pair);
        ++taken;
    }
    return taken;
}
