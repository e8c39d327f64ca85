// The peripheral-layer preset handler: a host layer's kind, its preset entry's own keys and its
// transform streams as "params" entries, written from the layer and applied back to a new one.
#include "nodes/data_handlers/PresetLayerHandler.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "framework/json/GRFX_JsonAccess.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/report/GRFX_Report.h"
#include "nodes/data_handlers/ParamDataHandlers.h"

using namespace grfx_json;

namespace {

// [a, b]
GRFX_JsonItem* NewPair(double a, double b) {
    // Array elements have no names, hence the null keys below.
    GRFX_JsonItem* pair = NewParsed("[]");
    pair->AddPairNumber(nullptr, a);
    pair->AddPairNumber(nullptr, b);
    return pair;
}

// An array whose every element is an [x, y] pair of finite numbers; false for anything else.
bool ReadPairs(const GRFX_JsonItem* array, std::vector<std::pair<double, double>>* pairs) {
    // A missing member arrives here as null and fails, while an empty array is valid and gives no
    // pairs. After a false return the output may still hold the pairs read before the bad one, so
    // it is to be used only after true.
    if (array == nullptr || array->type != GRFX_JSON_ARRAY)
        return false;
    pairs->clear();
    pairs->reserve(array->children.size());
    for (const GRFX_JsonItem* pair : array->children) {
        if (pair == nullptr || pair->type != GRFX_JSON_ARRAY || pair->children.size() != 2 ||
            !IsFiniteNumber(pair->children[0]) || !IsFiniteNumber(pair->children[1]))
            return false;
        pairs->emplace_back(pair->children[0]->number, pair->children[1]->number);
    }
    return true;
}

// The layer's own name, or its source's name when it has none; empty when the host cannot say.
std::string LayerOrSourceName(AEGP_SuiteHandler& suites, AEGP_LayerH layer) {
    // Both buffers start zeroed, so a name the host leaves untouched reads as an empty string,
    // which is what the fallback below tests for.
    char name[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
    char source[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
    if (layer == nullptr || suites.LayerSuite5()->AEGP_GetLayerName(layer, name, source) != A_Err(0))
        return std::string();
    return name[0] != '\0' ? std::string(name) : std::string(source);
}

// The UTF-16 text of a host memory handle (up to its first zero) in UTF-8; the handle is freed.
std::string TakeUTF16Handle(AEGP_SuiteHandler& suites, AEGP_MemHandle handle, bool* read) {
    std::string text;
    *read = false;
    AEGP_MemorySuite1* memory = suites.MemorySuite1();
    void* bytes = nullptr;
    AEGP_MemSize size = 0;
    if (memory->AEGP_GetMemHandleSize(handle, &size) == A_Err(0) &&
        memory->AEGP_LockMemHandle(handle, &bytes) == A_Err(0) && bytes != nullptr) {
        const auto* units = static_cast<const char16_t*>(bytes);
        // The handle's size is in bytes: 10 bytes give 5 units. The scan stops at this bound, so
        // text without a terminating zero is not read past the end of the handle.
        const std::size_t capacity = static_cast<std::size_t>(size) / sizeof(char16_t);
        std::size_t length = 0;
        while (length < capacity && units[length] != 0)
            ++length;
        text = PresetUTF16ToUTF8(std::u16string_view(units, length));
        *read = true;
        memory->AEGP_UnlockMemHandle(handle);
    }
    // Freed also when the size query or the lock failed. In that case the text is empty and *read
    // stays false, which lets the caller tell a failed read from an empty text.
    memory->AEGP_FreeMemHandle(handle);
    return text;
}

// Ties the stream name written in a preset to the host's stream id. The names are part of the
// saved format: changing one here makes existing presets with the old name miss this table.
struct StreamKey {
    const char* key;
    A_long id;
};

// Searched in both directions, by StreamKeyOf when writing and by GetLayerStreamIdByName when
// applying. Names and ids must therefore both stay unique, since the first match wins, and no
// entry may use id 0, which the lookup returns for "not found".
constexpr StreamKey kStreamKeys[] = {
    {"AEGP_LayerStream_POSITION", QRV_LAYER_STREAM_POSITION},
    {"AEGP_LayerStream_SCALE", QRV_LAYER_STREAM_SCALE},
    {"AEGP_LayerStream_ROTATE_Z", QRV_LAYER_STREAM_ROTATE_Z},
    {"AEGP_LayerStream_OPACITY", QRV_LAYER_STREAM_OPACITY},
    {"AEGP_LayerStream_ROTATE_X", QRV_LAYER_STREAM_ROTATE_X},
    {"AEGP_LayerStream_ROTATE_Y", QRV_LAYER_STREAM_ROTATE_Y},
    {"AEGP_LayerStream_ORIENTATION", QRV_LAYER_STREAM_ORIENTATION},
    {"AEGP_LayerStream_INTENSITY", QRV_LAYER_STREAM_INTENSITY},
};

// The result points at a string literal, so it stays valid without an owner. An id outside the
// table gives an empty string, not null.
const char* StreamKeyOf(A_long id) {
    for (const StreamKey& entry : kStreamKeys)
        if (entry.id == id)
            return entry.key;
    return "";
}

} // namespace

// ---- Sizes ----

PresetShift PresetSizeShift(int presetWidth, int presetHeight, int compWidth, int compHeight) {
    // Half of the size difference keeps content centred: a 1920x1080 preset in a 1280x720
    // composition shifts by (-320, -180). Integer division drops the half pixel of an odd
    // difference toward zero, so 5 gives 2 and -5 gives -2.
    if (presetWidth == compWidth && presetHeight == compHeight)
        return {};
    return {(compWidth - presetWidth) / 2, (compHeight - presetHeight) / 2};
}

PresetShift PresetSizeShift(const PresetsPeripheralsNodeData& sizes) {
    return PresetSizeShift(sizes.presetWidth, sizes.presetHeight, sizes.compWidth, sizes.compHeight);
}

void PresetShiftPoint(GRFX_JsonItem* element, const PresetShift& shift) {
    // The lookup is const, but the element itself was passed in as mutable, so casting the const
    // away to edit its own child is legal.
    GRFX_JsonItem* point =
        element != nullptr ? const_cast<GRFX_JsonItem*>(Member(element, "value")) : nullptr;
    // Only the first two numbers move; a third coordinate is left as it is. Both are checked
    // before either is changed, so a malformed point is never half shifted.
    if (point == nullptr || point->type != GRFX_JSON_ARRAY || point->children.size() < 2 ||
        !IsFiniteNumber(point->children[0]) || !IsFiniteNumber(point->children[1]))
        return;
    // Changes the element in place, so a second call on the same element would add the shift
    // again.
    point->children[0]->number += shift.dx;
    point->children[1]->number += shift.dy;
}

// Packs width into the low 16 bits and height into the high 16: 1920x1080 becomes 0x04380780. The
// masks keep a negative width from spilling into the height's bits. Only values from -32768 to
// 32767 come back unchanged from the two unpacking functions.
std::int32_t PresetPackSize(int width, int height) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(width) & 0xFFFFu) |
                                     ((static_cast<std::uint32_t>(height) & 0xFFFFu) << 16));
}

int PresetPackedWidth(std::int32_t packed) {
    // The cast to a signed 16-bit value restores the sign: a low half of 0xFFFF reads as -1, not
    // 65535.
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(packed) & 0xFFFFu);
}

int PresetPackedHeight(std::int32_t packed) {
    // Shifted as unsigned, so the high half arrives without copies of the sign bit; the 16-bit
    // cast then restores the sign, as for the width.
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(packed) >> 16);
}

// ---- Masks ----

bool PresetMaskOutline(const GRFX_JsonItem* mask, const PresetShift& shift, Quorvale_path_data_per* outline) {
    // The outline is built in a local and handed over at the very end, so a rejected mask leaves
    // the caller's outline untouched. Each rejection is a warning, not an error, and the caller
    // decides from the false return to go on without this mask.
    const GRFX_JsonItem* object = ObjectOf(mask);
    if (object == nullptr || object->type != GRFX_JSON_OBJECT) {
        GRFX_ReportWarning("a mask of the preset is no object; it is skipped");
        return false;
    }
    std::vector<std::pair<double, double>> vertices, in, out;
    if (!ReadPairs(Member(object, "vertices"), &vertices) || !ReadPairs(Member(object, "in_tan"), &in) ||
        !ReadPairs(Member(object, "out_tan"), &out)) {
        GRFX_ReportWarning(
            "a mask of the preset lacks \"vertices\", \"in_tan\" or \"out_tan\" as lists of [x, y]; it is "
            "skipped");
        return false;
    }
    // The three lists are read in parallel by index below, so unequal lengths would run past the
    // end of the shorter ones.
    if (in.size() != vertices.size() || out.size() != vertices.size()) {
        GRFX_ReportWarning("a mask of the preset has " + std::to_string(vertices.size()) + " vertices but " +
                           std::to_string(in.size()) + " incoming and " + std::to_string(out.size()) +
                           " outgoing tangents; it is skipped");
        return false;
    }
    const GRFX_JsonItem* open = Member(object, "open");
    Quorvale_path_data_per result;
    // The key is optional: when it is absent or not a finite number the outline counts as closed,
    // which matches WritePeripheralLayerKeys writing it for open outlines only.
    result.open = IsFiniteNumber(open) && open->number != 0;
    result.vertices.reserve(vertices.size());
    // The shift applies to the vertices alone. The tangents are copied as they stand because they
    // are offsets from their vertex, so moving the whole mask does not change them.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        result.vertices.push_back(PF_PathVertex{vertices[i].first + shift.dx, vertices[i].second + shift.dy,
                                                in[i].first, in[i].second, out[i].first, out[i].second});
    *outline = std::move(result);
    return true;
}

// Reads each mask of the layer into the record with the same index. A mask that fails does not
// stop the rest: the first error is kept and returned after the loop, so the outlines can be
// partly filled even when the result is an error. If the masks cannot be counted, the vector is
// left as it came in.
A_Err ReadLayerMaskOutlines(ControlsPresetEffectLayerHandler* handler, const A_Time& time,
                            std::vector<Quorvale_path_data_per>* outlines) {
    if (handler == nullptr || outlines == nullptr)
        return A_Err(PF_Err_BAD_CALLBACK_PARAM);
    try {
        AEGP_SuiteHandler& suites = handler->suites;
        AEGP_LayerMaskSuite6* masks = suites.MaskSuite6();
        AEGP_StreamSuite9* streams = suites.StreamSuite9();
        AEGP_MaskOutlineSuite3* outlinesSuite = suites.MaskOutlineSuite3();
        A_long count = 0;
        if (A_Err err = masks->AEGP_GetLayerNumMasks(handler->layer, &count))
            return err;
        // Sized up front, so record i belongs to mask i even after an earlier mask has failed; the
        // failed one keeps a record without vertices. A count of zero or less gives an empty
        // vector.
        outlines->assign(static_cast<std::size_t>(count > 0 ? count : 0), Quorvale_path_data_per{});
        A_Err first = A_Err(0);
        for (A_long i = 0; i < count; ++i) {
            Quorvale_path_data_per& record = (*outlines)[static_cast<std::size_t>(i)];
            AEGP_MaskRefH mask = nullptr;
            A_Err err = masks->AEGP_GetLayerMaskByIndex(handler->layer, i, &mask);
            AEGP_StreamRefH stream = nullptr;
            if (!err)
                err = streams->AEGP_GetNewMaskStream(0, mask, AEGP_MaskStream_OUTLINE, &stream);
            AEGP_StreamValue2 value{};
            // Tells whether the host filled the value, since err may be set later by the outline
            // calls and then no longer says if there is something to dispose.
            bool held = false;
            if (!err) {
                err = streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &time, 1, &value);
                held = !err;
            }
            if (!err) {
                A_Boolean open = 0;
                A_long segments = 0;
                outlinesSuite->AEGP_IsMaskOutlineOpen(value.val.mask, &open);
                err = outlinesSuite->AEGP_GetMaskOutlineNumSegments(value.val.mask, &segments);
                record.open = open != 0;
                // An open outline of n vertices has n - 1 segments: its last vertex is read too. An
                // open outline without segments holds one vertex or none.
                const A_long vertices = record.open ? segments + 1 : segments;
                for (A_long j = 0; !err && j < vertices; ++j) {
                    PF_PathVertex vertex{};
                    // A vertex that cannot be read ends this outline without an error. The
                    // vertices before it are kept, which also covers the open outline that has no
                    // vertex at all.
                    if (outlinesSuite->AEGP_GetMaskOutlineVertexInfo(value.val.mask, j, &vertex) != A_Err(0))
                        break;
                    record.vertices.push_back(vertex);
                }
            }
            // Released in reverse order of acquiring: the value, then its stream, then the mask.
            // Each has its own test, because a failure above may have left only some of them
            // acquired.
            if (held)
                streams->AEGP_DisposeStreamValue(&value);
            if (stream != nullptr)
                streams->AEGP_DisposeStream(stream);
            if (mask != nullptr)
                masks->AEGP_DisposeMask(mask);
            if (err && !first)
                first = err;
        }
        return first;
    } catch (int error) {
        // Turns a thrown error code into a return value, so callers need to handle errors in one
        // form only.
        return A_Err(error);
    }
}

// ---- The handler ----

ControlsPresetEffectLayerHandler::ControlsPresetEffectLayerHandler(AEGP_LayerH layerH,
                                                                   const SPBasicSuite* basicSuite)
    : PresetEffectHandler(nullptr, basicSuite), layer(layerH) {
    // The writing side: works out the layer's kind, registers the streams to save and fills the
    // section name and paths. It applies nothing to the layer. An early return after a failed host
    // query leaves the kind as it was initialised, while streams registered by then stay
    // registered.
    AEGP_ObjectType type = AEGP_ObjectType_NONE;
    if (layer == nullptr || suites.LayerSuite5()->AEGP_GetLayerObjectType(layer, &type) != A_Err(0))
        type = AEGP_ObjectType_AV; // unknown: read as an audio-visual layer without a source
    // Registers a stream under its table name with no handler of its own, so its values get no
    // position shift when written.
    auto add = [this](A_long id) { AddParamData(id, StreamKeyOf(id), nullptr); };
    switch (type) {
    case AEGP_ObjectType_LIGHT:
        add(QRV_LAYER_STREAM_POSITION);
        add(QRV_LAYER_STREAM_INTENSITY);
        peripheralKind = QRV_PERIPHERAL_LIGHT;
        return;
    case AEGP_ObjectType_TEXT:
        add(QRV_LAYER_STREAM_OPACITY);
        add(QRV_LAYER_STREAM_POSITION);
        sectionName = "AE_Text";
        peripheralKind = QRV_PERIPHERAL_TEXT;
        return;
    case AEGP_ObjectType_AV:
        break;
    default:
        return; // cameras and shape layers carry nothing
    }

    add(QRV_LAYER_STREAM_OPACITY);
    add(QRV_LAYER_STREAM_POSITION);
    AEGP_ItemH source = nullptr;
    AEGP_LayerFlags flags = 0;
    // A null layer was classed as audio-visual above, so it gets as far as here with opacity and
    // position registered and then stops.
    if (layer == nullptr || suites.LayerSuite5()->AEGP_GetLayerSourceItem(layer, &source) != A_Err(0) ||
        suites.LayerSuite5()->AEGP_GetLayerFlags(layer, &flags) != A_Err(0))
        return;
    AEGP_ItemType itemType = AEGP_ItemType_NONE;
    AEGP_FootageH footage = nullptr;
    A_u_long signature = 0;
    // A layer without a source skips this query and keeps the type NONE; the null-layer test below
    // relies on telling the two cases apart.
    if (source != nullptr && suites.ItemSuite7()->AEGP_GetItemType(source, &itemType) != A_Err(0))
        return;
    // The signature is what separates a solid from real footage, as both have the item type
    // FOOTAGE. Other types skip these calls and keep a signature of 0.
    if (itemType == AEGP_ItemType_FOOTAGE &&
        (suites.FootageSuite5()->AEGP_GetMainFootageFromItem(source, &footage) != A_Err(0) ||
         suites.FootageSuite5()->AEGP_GetFootageSignature(footage, &signature) != A_Err(0)))
        return;

    // A null layer: a solid with the null-layer flag, or the flag on a layer without a source.
    const bool solid = itemType == AEGP_ItemType_FOOTAGE && signature == AEGP_FOOTAGE_SIGNATURE_SOLID;
    // Must come before the plain solid test: a null layer backed by a solid satisfies both, and
    // would otherwise be saved as a solid without its scale and rotation streams.
    if ((solid || source == nullptr) && (flags & AEGP_LayerFlag_NULL_LAYER) != 0) {
        sectionName = "AE_Null";
        peripheralKind = QRV_PERIPHERAL_NULL;
        add(QRV_LAYER_STREAM_SCALE);
        add(QRV_LAYER_STREAM_ROTATE_Z);
        add(QRV_LAYER_STREAM_ROTATE_X);
        add(QRV_LAYER_STREAM_ROTATE_Y);
        add(QRV_LAYER_STREAM_ORIENTATION);
    } else if (solid) {
        sectionName = "AE_Solid";
        peripheralKind = QRV_PERIPHERAL_SOLID;
    } else if (itemType == AEGP_ItemType_FOOTAGE) {
        sectionName = "AE_Footage";
        peripheralKind = QRV_PERIPHERAL_FOOTAGE;
        AEGP_MemHandle path = nullptr;
        // The full path is kept in sourcePath, while resourcePath holds the preset folder plus the
        // bare file name: "/a/b/clip.mov" contributes "clip.mov". If the path cannot be read or is
        // empty, resourcePath is not set and no "url" key is written later.
        if (suites.FootageSuite5()->AEGP_GetFootagePath(footage, 0, 0, &path) == A_Err(0) &&
            path != nullptr) {
            bool read = false;
            sourcePath = TakeUTF16Handle(suites, path, &read);
            if (read && !sourcePath.empty()) {
                const std::size_t slash = sourcePath.rfind('/');
                resourcePath = std::string(QRV_FOOTAGE_PRESET_FOLDER) +
                               (slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1));
            }
        }
    } else if (itemType == AEGP_ItemType_COMP) {
        sectionName = "AE_Project";
        peripheralKind = QRV_PERIPHERAL_PROJECT;
        // Here the file is named after the layer, or after its source if the layer has no name,
        // and not after a path on disk.
        resourcePath = std::string(QRV_PROJECTS_PRESET_FOLDER) + LayerOrSourceName(suites, layer) + ".aep";
    }
}

ControlsPresetEffectLayerHandler::ControlsPresetEffectLayerHandler(const GRFX_JsonItem* params,
                                                                   AEGP_LayerH layerH,
                                                                   const SPBasicSuite* basicSuite,
                                                                   std::int32_t presetSize,
                                                                   std::int32_t compSize)
    : PresetEffectHandler(nullptr, basicSuite), layer(layerH) {
    // The applying side: unpacks both sizes, then applies the entries to the layer. The sizes and
    // the position handler must be in place before ProcessApply, because the handler reads the
    // sizes through the peripheral pointer when it shifts a value.
    sizes_.presetWidth = static_cast<std::int16_t>(PresetPackedWidth(presetSize));
    sizes_.presetHeight = static_cast<std::int16_t>(PresetPackedHeight(presetSize));
    sizes_.compWidth = static_cast<std::int16_t>(PresetPackedWidth(compSize));
    sizes_.compHeight = static_cast<std::int16_t>(PresetPackedHeight(compSize));
    // Passes a pointer to this object's own member, so it is valid just as long as the handler
    // itself.
    SetPeripheralData(&sizes_);
    // Position alone gets a special handler, since it depends on the composition's size. With a
    // 1280x720 preset and a 1920x1080 composition its points move by (320, 180).
    AddParamData(QRV_LAYER_STREAM_POSITION, StreamKeyOf(QRV_LAYER_STREAM_POSITION),
                 new OriginXYZDataHandler(this));
    if (params != nullptr)
        ProcessApply(params);
}

A_long ControlsPresetEffectLayerHandler::GetLayerStreamIdByName(const char* key) const {
    // The comparison is exact, including case. A null key also gives 0.
    if (key != nullptr)
        for (const StreamKey& entry : kStreamKeys)
            if (std::strcmp(entry.key, key) == 0)
                return entry.id;
    return 0;
}

void ControlsPresetEffectLayerHandler::ProcessParamValues(const GRFX_JsonItem* values,
                                                          PF_ParamIndex streamId) {
    if (values == nullptr || values->type != GRFX_JSON_ARRAY) {
        // Passes a null stream, so no host stream is opened for values that cannot be applied.
        ApplyValuesToStream(values, nullptr, streamId); // reports
        return;
    }
    PresetStream stream(suites, layer, streamId);
    ApplyValuesToStream(values, stream.get(), streamId);
}

GRFX_JsonItem* ControlsPresetEffectLayerHandler::ProcessParamValues(PF_ParamIndex streamId) {
    PresetStream stream(suites, layer, streamId);
    return StreamValuesToJson(stream.get(), streamId);
}

void ControlsPresetEffectLayerHandler::ProcessPresetParam(const GRFX_JsonItem* entry) {
    // The table is asked first and the names already registered with this handler second. An entry
    // without a usable name, or with one unknown to both, is skipped with a warning, and the other
    // entries are not affected.
    const GRFX_JsonItem* param = Member(entry, "param");
    if (param == nullptr || param->type != GRFX_JSON_STRING || param->text == nullptr) {
        GRFX_ReportWarning("a layer entry of the preset names no stream; it is skipped");
        return;
    }
    PF_ParamIndex id = GetLayerStreamIdByName(param->text);
    if (id == 0)
        id = FindParamIndexByName(param->text);
    if (id == 0) {
        GRFX_ReportWarning(std::string("the layer stream \"") + param->text +
                           "\" is not known; it is skipped");
        return;
    }
    // Reports name the stream by its key.
    if (GetParamName(id).empty())
        AddParamData(id, param->text, nullptr);
    // Values go in before the expression. Either part may be missing, so an entry can set just one
    // of them.
    if (const GRFX_JsonItem* values = Member(entry, "values"))
        ProcessParamValues(values, id);
    if (Member(entry, "expression") == nullptr)
        return;
    // Opened anew, because the stream used for the values belonged to ProcessParamValues and ended
    // with that call.
    PresetStream stream(suites, layer, id);
    ApplyStreamExpression(entry, stream.get(), id);
}

GRFX_JsonItem* ControlsPresetEffectLayerHandler::ProcessPresetParam(PF_ParamIndex streamId) {
    // A stream that was never registered has no name and gives null, which ProcessCreateParams
    // leaves out of the list.
    const std::string key = GetParamName(streamId);
    if (key.empty())
        return nullptr;
    PresetStream stream(suites, layer, streamId);
    // Owned until the last step, so an exception while the values or the expression are read does
    // not leak the half-built entry.
    std::unique_ptr<GRFX_JsonItem> entry(NewParsed("{}"));
    entry->AddPairString("param", key.c_str());
    entry->AddItem(StreamValuesToJson(stream.get(), streamId));
    AddStreamExpression(entry.get(), stream.get());
    return entry.release();
}

void ControlsPresetEffectLayerHandler::ProcessCreateParams(GRFX_JsonItem* params) {
    // Covers exactly the streams registered by the constructor, so adding a stream there is enough
    // to have it saved.
    for (const PresetParamData& entry : Entries())
        if (GRFX_JsonItem* item = ProcessPresetParam(entry.index))
            params->AddItem(item);
}

// ---- Entry keys ----

void WritePeripheralLayerKeys(ControlsPresetEffectLayerHandler* handler, GRFX_JsonItem* entry) {
    if (handler == nullptr || entry == nullptr)
        return;
    switch (handler->peripheralKind) {
    case QRV_PERIPHERAL_FOOTAGE:
        if (!handler->resourcePath.empty())
            entry->AddPairString("url", handler->resourcePath.c_str());
        return;
    case QRV_PERIPHERAL_SOLID: {
        std::vector<Quorvale_path_data_per> outlines;
        // The result is not checked: masks that could be read are still written, and a failed one
        // appears with three empty lists. The time is 0/1, so an animated mask is saved with its
        // shape at time zero.
        ReadLayerMaskOutlines(handler, A_Time{0, 1}, &outlines);
        if (outlines.empty())
            return;
        entry->AddPairArray("mask");
        // AddPairArray hands back no pointer, so the new array is fetched as the last child. This
        // must happen before anything else is appended to the entry.
        GRFX_JsonItem* masks = entry->children.back();
        for (const Quorvale_path_data_per& outline : outlines) {
            std::unique_ptr<GRFX_JsonItem> mask(NewParsed("{}"));
            mask->AddPairArray("vertices");
            GRFX_JsonItem* vertices = mask->children.back();
            mask->AddPairArray("in_tan");
            GRFX_JsonItem* in = mask->children.back();
            mask->AddPairArray("out_tan");
            GRFX_JsonItem* out = mask->children.back();
            // Filling the three lists in one loop keeps them equally long, which PresetMaskOutline
            // demands when it reads them back.
            for (const PF_PathVertex& v : outline.vertices) {
                vertices->AddItem(NewPair(v.x, v.y));
                in->AddItem(NewPair(v.tan_in_x, v.tan_in_y));
                out->AddItem(NewPair(v.tan_out_x, v.tan_out_y));
            }
            // Closed outlines, the usual case, keep the three arrays alone.
            if (outline.open)
                mask->AddPairNumber("open", 1);
            masks->AddItem(mask.release());
        }
        return;
    }
    case QRV_PERIPHERAL_TEXT:
        entry->AddPairString("name", LayerOrSourceName(handler->suites, handler->layer).c_str());
        entry->AddPairString("textSize", "500");
        return;
    case QRV_PERIPHERAL_PROJECT:
        // Only the path is optional here; the name is written even when it is empty.
        if (!handler->resourcePath.empty())
            entry->AddPairString("url", handler->resourcePath.c_str());
        entry->AddPairString("name", LayerOrSourceName(handler->suites, handler->layer).c_str());
        return;
    case QRV_PERIPHERAL_NULL: {
        AEGP_LayerFlags flags = 0;
        if (handler->layer != nullptr &&
            handler->suites.LayerSuite5()->AEGP_GetLayerFlags(handler->layer, &flags) != A_Err(0))
            flags = 0;
        entry->AddPairNumber("is_3d", (flags & AEGP_LayerFlag_LAYER_IS_3D) != 0 ? 1 : 0);
        return;
    }
    default:
        return;
    }
}

// ---- Text ----

void AppendUTF8(std::uint32_t codePoint, std::string& out) {
    // Surrogates and values above the Unicode range have no UTF-8 form, so nothing is appended.
    // PresetUTF16ToUTF8 relies on this to drop lone low surrogates.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::string PresetUTF16ToUTF8(std::u16string_view text) {
    std::string out;
    // Enough for plain ASCII; other text needs more bytes than units and lets the string grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = U+1F600. The extra increment then skips the low half, which has been
                // used.
                AppendUTF8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u), out);
                ++i;
            }
            continue; // an unpaired high surrogate is dropped
        }
        AppendUTF8(unit, out); // an unpaired low surrogate appends nothing
    }
    return out;
}

// ---- Layer positions ----

void OriginXYZDataHandler::AdjustValueForLayer(GRFX_JsonItem* element) {
    // The owner given at construction takes precedence over the handler currently set. If neither
    // is there, or it has no sizes, the position is left unshifted.
    const PresetEffectHandler* sizes = owner != nullptr ? owner : presetHandler;
    if (sizes != nullptr && sizes->peripheral != nullptr)
        PresetShiftPoint(element, PresetSizeShift(*sizes->peripheral));
}
