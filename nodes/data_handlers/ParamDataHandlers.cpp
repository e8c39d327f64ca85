/*
 * Carries parameter values between three forms: the fields of a handler, the JSON of a preset and
 * a host stream at a given time. Graphs and text go to the host as a flat block: the concrete
 * handler supplies the payload, the base class puts the block around it, and the stream helpers
 * move it in a host handle. Layer and popup values skip the block and travel as plain numbers.
 * Both routes end in the same write helper, which decides between a constant value and a keyframe.
 * JSON setters report what they refuse, and their result tells the caller whether a usable value
 * is held.
 */
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "nodes/data_handlers/PresetLayerHandler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/report/GRFX_Report.h"
#include "framework/uid/GR_UID.h"
#include "nodes/data_handlers/PresetPeripherals.h"

namespace {

// A number as int32, truncated toward zero; false for a value that has none.
bool ToInt32(double number, std::int32_t* out) {
    // NaN has to be refused here: it compares false with both limits below, would pass the range
    // test and reach a cast that is undefined for it.
    if (!std::isfinite(number))
        return false;
    // Truncating before the range test lets 2147483647.9 through as 2147483647, while 2147483648.0
    // is refused. Both int32 limits are exact as doubles, so the comparison does not round.
    const double t = std::trunc(number);
    if (t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return false;
    *out = static_cast<std::int32_t>(t);
    return true;
}

// Null counts as "not a number", so the result of a member lookup can be tested directly.
bool IsNumber(const GRFX_JsonItem* item) {
    return item != nullptr && item->type == GRFX_JSON_NUMBER;
}

// A member of an object element (the item itself, or the object a keyed member holds).
const GRFX_JsonItem* Member(const GRFX_JsonItem* value, const char* name) {
    // A null value gives a null member, which lets the setters look up everything first and refuse
    // in one test.
    return value != nullptr ? (*value)(name) : nullptr;
}

// An element {"time": 0, "value": ...}; the value is added by the caller.
GRFX_JsonItem* NewElement() {
    // The item is handed out as a raw pointer and nothing here keeps it, so it belongs to the
    // caller.
    auto* item = new GRFX_JsonItem();
    item->Parse("{}");
    item->AddPairNumber("time", 0);
    return item;
}

// Parses `text` as the value of the element's "value" pair.
GRFX_JsonItem* ElementWithValueText(const std::string& valueText) {
    auto* item = new GRFX_JsonItem();
    // The value text is spliced in as it stands, without escaping, so it must already be valid
    // JSON. The graph handlers build theirs from numbers and brackets; free text goes through
    // AddPairString instead.
    const std::string text = "{\"time\": 0, \"value\": " + valueText + "}";
    item->Parse(text);
    return item;
}

// The shortest text that reads back as the same float.
void AppendNumber(std::string* out, float v) {
    // A value without a number form (a damaged graph) is written as 0 so the preset stays readable.
    if (!std::isfinite(v))
        v = 0.0f;
    char buffer[40];
    // Nine significant digits identify any finite float, so the last pass is enough when the
    // shorter ones fail. 0.1f stops at precision 6 with "0.1"; 16777216 fails at 6 and 7 and is
    // written in full at 8.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buffer, nullptr) == v)
            break;
    }
    out->append(buffer);
}

// Integers need their own overload: sent through the float one, 16777217 would be written as
// 16777216.
void AppendNumber(std::string* out, std::int32_t v) {
    out->append(std::to_string(v));
}

} // namespace

// ---- Stored forms ----

namespace {

// A sound block without payload (the parameter's default value): graph handlers keep their copy.
bool DefaultBlock(const void* block, std::size_t size) {
    // A damaged block gives false here as well, so the caller goes on to its full reader, and that
    // one decides about the refusal.
    GRFX_ArbBlockView view;
    return GRFX_ReadArbBlock(block, size, &view) == GRFX_ArbCheck::ok && view.length == 0;
}

// Reads the stream's value at a layer time, hands it to `take` and disposes of it; the read's error,
// else what `take` gives.
A_Err ReadStreamValue(AEGP_SuiteHandler& suites, AEGP_StreamRefH stream, const A_Time& time,
                      AEGP_PluginID pluginID, bool preExpression,
                      const std::function<A_Err(const AEGP_StreamValue2&)>& take) {
    AEGP_StreamValue2 value{};
    const A_Time at = time;
    A_Err err = suites.StreamSuite9()->AEGP_GetNewStreamValue(pluginID, stream, AEGP_LTimeMode_LayerTime, &at,
                                                              preExpression ? 1 : 0, &value);
    // A failed read leaves no value to dispose of, and `take` is not called.
    if (err != A_Err(0))
        return err;
    err = take(value);
    // Disposed of whether or not `take` succeeded. Anything `take` wants to keep must be copied
    // before it returns, as the value's handle goes with it.
    suites.StreamSuite9()->AEGP_DisposeStreamValue(&value);
    return err;
}

} // namespace

// ---- Flat-block handlers ----

std::vector<unsigned char> ArbDataHandlerBase::StoredBlock(std::uint64_t uniqueNumber) const {
    // Payload() is the concrete handler's part. Its size must be known first, because the block is
    // allocated in full before header and payload are written into it.
    const std::vector<unsigned char> payload = Payload();
    std::vector<unsigned char> block(GRFX_ArbBlockSize(payload.size()));
    GRFX_WriteArbBlock(block.data(), 0, uniqueNumber, payload.data(), payload.size());
    return block;
}

// Without keyframes the value is set for the whole stream and `time` plays no part; with keyframes
// it goes on a key at `time`, in layer time. The caller keeps ownership of whatever the value
// refers to.
A_Err SetStreamValueOrKeyframe(AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic,
                               AEGP_StreamValue2* value, const A_Time& time) {
    AEGP_SuiteHandler suites(basic);
    AEGP_StreamSuite9* streams = suites.StreamSuite9();
    AEGP_KeyframeSuite3* keyframes = suites.KeyframeSuite3();
    // Callers fill in only the data member; the stream is entered here for both ways of writing.
    value->streamH = stream;
    A_long keys = 0;
    A_Err err = keyframes->AEGP_GetStreamNumKFs(stream, &keys);
    if (err != A_Err(0))
        return err;
    if (keys <= 0)
        return streams->AEGP_SetStreamValue(pluginID, stream, value);
    AEGP_KeyframeIndex index = 0;
    // The host returns the index of the key, and the value is then put on exactly that key. If the
    // insertion fails there is no valid index, so nothing more is written.
    err = keyframes->AEGP_InsertKeyframe(stream, AEGP_LTimeMode_LayerTime, &time, &index);
    if (err != A_Err(0))
        return err;
    return keyframes->AEGP_SetKeyframeValue(stream, index, value);
}

// Copies the block into a host handle that lives only for this call; the caller's vector is not
// touched.
A_Err SetStreamArbBlock(AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic,
                        const std::vector<unsigned char>& block, const A_Time& time) {
    // The suites are taken before the handle is made, so that a missing one leaves nothing behind.
    AEGP_SuiteHandler suites(basic);
    PF_HandleSuite2* handles = suites.HandleSuite2();
    suites.StreamSuite9();
    suites.KeyframeSuite3();
    PF_Handle handle = handles->host_new_handle(block.size());
    if (handle == nullptr)
        return PF_Err_OUT_OF_MEMORY;
    void* bytes = handles->host_lock_handle(handle);
    // The clean-up at the end is not reached from here, so the handle has to be disposed of before
    // returning.
    if (bytes == nullptr) {
        handles->host_dispose_handle(handle);
        return PF_Err_OUT_OF_MEMORY;
    }
    std::memcpy(bytes, block.data(), block.size());
    AEGP_StreamValue2 value{};
    value.val.arbH = handle;
    const A_Err err = SetStreamValueOrKeyframe(stream, pluginID, basic, &value, time);
    // Reached on success and on failure alike, so the handle is released whatever the write
    // returned. It stays locked until the write is done.
    handles->host_unlock_handle(handle);
    handles->host_dispose_handle(handle);
    return err;
}

// `read` gets the whole locked block, header included, and answers whether it accepted it. A
// refusal comes back to the caller as a damaged-structure error.
A_Err ReadStreamArbBlock(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                         const SPBasicSuite* basic, bool preExpression,
                         const std::function<bool(const void*, std::size_t)>& read) {
    // The handle suite is taken before the value is made, so that a missing one leaves nothing behind.
    AEGP_SuiteHandler suites(basic);
    PF_HandleSuite2* handles = suites.HandleSuite2();
    return ReadStreamValue(
        suites, stream, time, pluginID, preExpression, [&](const AEGP_StreamValue2& value) -> A_Err {
            PF_Handle handle = value.val.arbH;
            // A missing handle and a failed lock both end as a null pointer, so one test covers
            // them and `read` never sees null.
            const void* bytes = handle != nullptr ? handles->host_lock_handle(handle) : nullptr;
            if (bytes == nullptr)
                return PF_Err_INTERNAL_STRUCT_DAMAGED;
            // The bytes are valid only until the unlock below, so `read` must copy what it keeps.
            // The size is that of the handle, not one claimed by the block, which gives the reader
            // a real bound to check against.
            const bool taken = read(bytes, static_cast<std::size_t>(handles->host_get_handle_size(handle)));
            handles->host_unlock_handle(handle);
            return taken ? A_Err(0) : PF_Err_INTERNAL_STRUCT_DAMAGED;
        });
}

A_Err ArbDataHandlerBase::SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID,
                                        const SPBasicSuite* basic) {
    // Each write takes a newly generated number for the block's header. The keyframe time is the
    // handler's own `time` member, whereas GetParamValue reads at the time passed to it.
    return SetStreamArbBlock(stream, pluginID, basic, StoredBlock(GR_GenerateUID64()), time);
}

A_Err ArbDataHandlerBase::GetParamValue(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                                        const SPBasicSuite* basic) {
    // PreExpression() lets the concrete handler choose whether expressions are applied to the
    // value read. ReadBlock does the decoding, and its false becomes the error returned here.
    return ReadStreamArbBlock(stream, time, pluginID, basic, PreExpression(),
                              [this](const void* bytes, std::size_t size) { return ReadBlock(bytes, size); });
}

// ---- Line graph ----

void LineGraphDataHandler::MergePoint(float x, float y) {
    // The points must be in ascending x, and this keeps them so. With points at x 0 and 1, adding
    // x 0.5 stops at index 1 and inserts before it; adding x 1 replaces that point's y and leaves
    // the number of points alone.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].x == x) {
            points[i].y = y;
            return;
        }
        // The first larger x proves that no equal one follows, which holds only while the list is
        // sorted.
        if (points[i].x > x) {
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(i), GR_PointTemplate<float>{x, y});
            count = static_cast<std::int32_t>(points.size());
            return;
        }
    }
    // Reached for an empty list or an x beyond the last point, so appending keeps the order.
    points.push_back(GR_PointTemplate<float>{x, y});
    count = static_cast<std::int32_t>(points.size());
}

// The batch form of MergePoint: x is the key, and on an equal x the later point's y replaces the
// kept one. `count` mirrors the size of the list and must be renewed after each change to it.
void LineGraphDataHandler::MergePoints(const std::vector<GR_PointTemplate<float>>& added) {
    MergeGraphPoints(
        points, added, [](const GR_PointTemplate<float>& p) { return p.x; },
        [](GR_PointTemplate<float>& kept, const GR_PointTemplate<float>& later) { kept.y = later.y; });
    count = static_cast<std::int32_t>(points.size());
}

bool LineGraphDataHandler::SetDataWithJson(const GRFX_JsonItem* value) {
    const GRFX_JsonItem* type = Member(value, "type");
    const GRFX_JsonItem* list = Member(value, "points");
    std::int32_t newMode = 0;
    // The type is required here, unlike in the colour graph, where a missing one reads as 0.
    if (!IsNumber(type) || !ToInt32(type->number, &newMode) || list == nullptr ||
        list->type != GRFX_JSON_ARRAY) {
        GRFX_Report("a line graph in preset data lacks its type or points; the graph is kept");
        return false;
    }
    // All points are checked before anything is changed, so one bad point in the middle cannot
    // leave the graph half updated. The second loop relies on this and reads the numbers without
    // testing them.
    for (const GRFX_JsonItem* point : list->children) {
        if (point == nullptr || point->type != GRFX_JSON_ARRAY || point->children.size() != 2 ||
            !IsNumber(point->children[0]) || !IsNumber(point->children[1])) {
            GRFX_Report("a line-graph point in preset data is not two numbers; the graph is kept");
            return false;
        }
    }
    mode = newMode;
    std::vector<GR_PointTemplate<float>> added;
    added.reserve(list->children.size());
    for (const GRFX_JsonItem* point : list->children)
        added.push_back(GR_PointTemplate<float>{static_cast<float>(point->children[0]->number),
                                                static_cast<float>(point->children[1]->number)});
    // The points are merged into those already held: a held point whose x is not in the preset
    // survives. To get the preset's points alone, the list must be emptied first with
    // ClearForPresetValue.
    MergePoints(added);
    return true;
}

// The mode is kept; SetDataWithJson overwrites it once the preset value has been accepted.
void LineGraphDataHandler::ClearForPresetValue() {
    points.clear();
    count = 0;
}

GRFX_JsonItem* LineGraphDataHandler::GetDataToJson() {
    // Builds the form SetDataWithJson accepts: mode 1 with points (0, 0) and (1, 0.5) becomes
    // {"type": 1, "points": [[0, 0], [1, 0.5]]}.
    std::string text = "{\"type\": ";
    AppendNumber(&text, mode);
    text += ", \"points\": [";
    for (std::size_t i = 0; i < points.size(); ++i) {
        text += i == 0 ? "[" : ", [";
        AppendNumber(&text, points[i].x);
        text += ", ";
        AppendNumber(&text, points[i].y);
        text += "]";
    }
    text += "]}";
    return ElementWithValueText(text);
}

std::vector<unsigned char> LineGraphDataHandler::Payload() const {
    LineGraphValue graph;
    graph.mode = mode;
    graph.points = points;
    return LineGraphPayload(graph);
}

bool LineGraphDataHandler::ReadBlock(const void* block, std::size_t size) {
    // A default block counts as success and changes nothing, so the held graph stands in for the
    // parameter's default.
    if (DefaultBlock(block, size))
        return true;
    LineGraphValue graph;
    // Decoding goes into a local value, so a refused block leaves mode, points and count as they
    // were.
    if (!ReadLineGraphBlock(block, size, &graph))
        return false;
    mode = graph.mode;
    points = std::move(graph.points);
    count = static_cast<std::int32_t>(points.size());
    return true;
}

// ---- Colour graph ----

ColorGraphValue ColorGraphDataHandler::Value() const {
    ColorGraphValue graph;
    graph.mode = mode;
    graph.entries = entries;
    return graph;
}

bool ColorGraphDataHandler::SetDataWithJson(const GRFX_JsonItem* value) {
    const GRFX_JsonItem* type = Member(value, "type");
    const GRFX_JsonItem* list = Member(value, "points");
    std::int32_t newMode = 0;
    // A missing type is accepted and leaves the mode at 0, but one that is present and not a
    // number within int32 refuses the graph.
    if ((type != nullptr && (!IsNumber(type) || !ToInt32(type->number, &newMode))) || list == nullptr ||
        list->type != GRFX_JSON_ARRAY) {
        GRFX_Report("a colour graph in preset data lacks its points; the graph is kept");
        return false;
    }
    for (const GRFX_JsonItem* point : list->children) {
        // Expected shape is [position, [red, green, blue, alpha]], for example [0.5, [1, 0, 0,
        // 1]]. The order of the tests matters: each one makes the next index or dereference valid.
        const bool sound = point != nullptr && point->type == GRFX_JSON_ARRAY &&
                           point->children.size() == 2 && IsNumber(point->children[0]) &&
                           point->children[1] != nullptr && point->children[1]->type == GRFX_JSON_ARRAY &&
                           point->children[1]->children.size() == 4;
        // Starting from `sound` keeps the loop from indexing the four components before their
        // number has been confirmed.
        bool numbers = sound;
        for (int k = 0; numbers && k < 4; ++k)
            numbers = IsNumber(point->children[1]->children[k]);
        if (!numbers) {
            GRFX_Report("a colour-graph entry in preset data is malformed; the graph is kept");
            return false;
        }
    }
    std::vector<ColorGraphEntry> added;
    added.reserve(list->children.size());
    for (const GRFX_JsonItem* point : list->children) {
        const auto& c = point->children[1]->children;
        added.push_back(ColorGraphEntry{static_cast<float>(point->children[0]->number),
                                        static_cast<float>(c[0]->number), static_cast<float>(c[1]->number),
                                        static_cast<float>(c[2]->number), static_cast<float>(c[3]->number)});
    }
    SetColorGraphPoints(&entries, added);
    mode = newMode;
    // Taken from the stored entries after the call above, not from the number of points read, so
    // it matches the list whatever that call made of them.
    count = static_cast<std::int32_t>(entries.size());
    return true;
}

void ColorGraphDataHandler::ClearForPresetValue() {
    entries.clear();
    count = 0;
}

GRFX_JsonItem* ColorGraphDataHandler::GetDataToJson() {
    std::string text = "{\"type\": ";
    AppendNumber(&text, mode);
    text += ", \"points\": [";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ColorGraphEntry& e = entries[i];
        text += i == 0 ? "[" : ", [";
        AppendNumber(&text, e.position);
        text += ", [";
        // Same component order as SetDataWithJson reads; the two have to change together.
        const float c[4] = {e.red, e.green, e.blue, e.alpha};
        for (int k = 0; k < 4; ++k) {
            if (k > 0)
                text += ", ";
            AppendNumber(&text, c[k]);
        }
        text += "]]";
    }
    text += "]}";
    return ElementWithValueText(text);
}

std::vector<unsigned char> ColorGraphDataHandler::Payload() const {
    return ColorGraphPayload(Value());
}

bool ColorGraphDataHandler::ReadBlock(const void* block, std::size_t size) {
    if (DefaultBlock(block, size))
        return true;
    // Filled apart from the held graph and moved over only after a successful read, with `count`
    // renewed from the new list.
    ColorGraphValue graph;
    if (!ReadColorGraphBlock(block, size, &graph))
        return false;
    mode = graph.mode;
    entries = std::move(graph.entries);
    count = static_cast<std::int32_t>(entries.size());
    return true;
}

// ---- Text ----

bool TextDataHandler::SetDataWithJson(const GRFX_JsonItem* value) {
    // The text pointer is tested too, since assigning a null pointer to a std::string is
    // undefined.
    if (value == nullptr || value->type != GRFX_JSON_STRING || value->text == nullptr) {
        GRFX_Report("a text in preset data is not a string; the text is kept");
        return false;
    }
    text.assign(value->text);
    return true;
}

GRFX_JsonItem* TextDataHandler::GetDataToJson() {
    GRFX_JsonItem* item = NewElement();
    item->AddPairString("value", text.c_str());
    return item;
}

std::vector<unsigned char> TextDataHandler::Payload() const {
    // One byte more than the text, all zero, so the copy leaves a closing NUL: "abc" takes 4
    // bytes. An empty text still takes 1, so this payload never has length 0 like that of a
    // default block.
    std::vector<unsigned char> payload(text.size() + 1, 0);
    std::memcpy(payload.data(), text.data(), text.size());
    return payload;
}

bool TextDataHandler::ReadBlock(const void* block, std::size_t size) {
    // There is no separate test for a default block here; ReadTextBlock alone decides what happens
    // to the held text.
    return ReadTextBlock(block, size, &text);
}

// ---- Map-to graph ----

bool MapToGraphDataHandler::SetDataWithJson(const GRFX_JsonItem* value) {
    // The value is the list itself, with no "type" or "points" around it: [[1, 3], [2, 0]] links
    // source 1 to target 3 and source 2 to target 0.
    const GRFX_JsonItem* list = value;
    if (list == nullptr || list->type != GRFX_JSON_ARRAY ||
        list->children.size() > std::size_t(kMapToMaxLinks)) {
        GRFX_Report("a map-to graph in preset data is not a list of links; the links are kept");
        return false;
    }
    // Links are collected apart and replace the held ones only when the whole list has been read.
    // Nothing is merged, so an empty list clears the graph.
    MapToGraphValue read;
    for (const GRFX_JsonItem* link : list->children) {
        MapToLink entry;
        if (link == nullptr || link->type != GRFX_JSON_ARRAY || link->children.size() != 2 ||
            !IsNumber(link->children[0]) || !IsNumber(link->children[1]) ||
            !ToInt32(link->children[0]->number, &entry.source) ||
            !ToInt32(link->children[1]->number, &entry.target)) {
            GRFX_Report("a map-to link in preset data is not two numbers; the links are kept");
            return false;
        }
        read.links.push_back(entry);
    }
    graph = std::move(read);
    return true;
}

// Writes the bare list of pairs that SetDataWithJson expects, in stored order.
GRFX_JsonItem* MapToGraphDataHandler::GetDataToJson() {
    std::string text = "[";
    for (std::size_t i = 0; i < graph.links.size(); ++i) {
        text += i == 0 ? "[" : ", [";
        AppendNumber(&text, graph.links[i].source);
        text += ", ";
        AppendNumber(&text, graph.links[i].target);
        text += "]";
    }
    text += "]";
    return ElementWithValueText(text);
}

std::vector<unsigned char> MapToGraphDataHandler::Payload() const {
    return MapToGraphPayload(graph);
}

bool MapToGraphDataHandler::ReadBlock(const void* block, std::size_t size) {
    return ReadMapToGraphBlock(block, size, &graph);
}

// ---- Layer ----

A_Err LayerDataHandler::SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID,
                                      const SPBasicSuite* basic) {
    // -1 marks a value that could not be resolved, as SetDataWithJson leaves it after a failure. 0
    // is different: it means "no layer" and is written to the stream.
    if (value == -1) {
        GRFX_Report("no layer to write: the layer parameter is left as it is");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    AEGP_StreamValue2 streamValue{};
    streamValue.val.layer_id = value;
    return SetStreamValueOrKeyframe(stream, pluginID, basic, &streamValue, time);
}

A_Err LayerDataHandler::GetParamValue(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                                      const SPBasicSuite* basic) {
    AEGP_SuiteHandler suites(basic);
    // The layer is read before expressions, while the popup below is read with them applied.
    return ReadStreamValue(suites, stream, time, pluginID, true,
                           [this](const AEGP_StreamValue2& streamValue) -> A_Err {
                               value = static_cast<std::int32_t>(streamValue.val.layer_id);
                               return A_Err(0);
                           });
}

bool LayerDataHandler::SetDataWithJson(const GRFX_JsonItem* item) {
    std::int32_t written = 0;
    if (!IsNumber(item) || !ToInt32(item->number, &written)) {
        GRFX_Report("a layer in preset data is not a number; no layer is set");
        // Unlike the graph setters, a failure here does not keep the old value: -1 makes a later
        // SetParamValue refuse, so the stream stays untouched.
        value = -1;
        return false;
    }
    // Zero and negative numbers become "no layer", so a -1 in the preset is not mistaken for the
    // failure mark.
    if (written <= 0) {
        value = 0; // no layer
        return true;
    }
    // The number in the preset is not used as a layer ID directly; it is looked up among the
    // preset's layers. Without a preset handler there is nothing to look it up in, and the result
    // is a failure.
    value = presetHandler != nullptr ? presetHandler->SearchPresetLayerIds(written) : -1;
    if (value == -1) {
        GRFX_Report("the preset names a layer it does not list; no layer is set");
        return false;
    }
    return true;
}

GRFX_JsonItem* LayerDataHandler::GetDataToJson() {
    PresetsPeripheralsNodeData* peripheral = presetHandler != nullptr ? presetHandler->peripheral : nullptr;
    // Only a real layer is listed, and only once: when several parameters name the same layer,
    // FindWritten finds the entry the first one added.
    if (peripheral != nullptr && peripheral->layers != nullptr && value > 0 &&
        peripheral->FindWritten(value) == nullptr) {
        // Both fields take the layer ID, which is also the number written as "value" below, so the
        // value can be matched to its entry in the list.
        KM_preset_layer_data layer;
        layer.layerId = value;
        layer.presetUid = value;
        peripheral->layers->push_back(layer);
    }
    GRFX_JsonItem* item = NewElement();
    item->AddPairNumber("value", value);
    return item;
}

// ---- Origins ----

void OriginXYDataHandler::AdjustValueForLayer(GRFX_JsonItem* element) {
    // The element is changed in place. Without peripherals there is no size to derive a shift
    // from, and the point stays as written.
    const PresetsPeripheralsNodeData* peripheral =
        presetHandler != nullptr ? presetHandler->peripheral : nullptr;
    if (peripheral != nullptr)
        PresetShiftPoint(element, PresetSizeShift(*peripheral));
}

// ---- Popup rows ----

void PresetPopupParamValues::AddParamData(std::int32_t rowValue, const char* name) {
    // The row starts zeroed and at most size - 1 characters are copied, so the name always ends in
    // a NUL; a longer one is cut. A null name leaves an empty one, and such a row is written to
    // JSON by number.
    Row row{rowValue, {}};
    if (name != nullptr)
        std::strncpy(row.name, name, sizeof(row.name) - 1);
    rows.push_back(row);
}

// The first row with the exact name wins, case included. -1 stands for "not found" and is also the
// mark SetParamValue refuses, so the result can be stored directly.
std::int32_t PresetPopupParamValues::ParamValNameToNum(const char* name) const {
    if (name == nullptr)
        return -1;
    for (const Row& row : rows)
        if (std::strcmp(row.name, name) == 0)
            return row.value;
    return -1;
}

// An empty result means either no such row or a row without a name; GetDataToJson treats both the
// same way.
std::string PresetPopupParamValues::ParamValNumToName(std::int32_t rowValue) const {
    for (const Row& row : rows)
        if (row.value == rowValue)
            return row.name;
    return std::string();
}

A_Err PresetPopupParamValues::SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID,
                                            const SPBasicSuite* basic) {
    // -1 is what a failed read leaves behind, from JSON or from the stream, and it must not reach
    // the host as a popup position.
    if (value == -1) {
        GRFX_Report("no popup value to write: the popup parameter is left as it is");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    AEGP_StreamValue2 streamValue{};
    streamValue.val.one_d = value;
    return SetStreamValueOrKeyframe(stream, pluginID, basic, &streamValue, time);
}

A_Err PresetPopupParamValues::GetParamValue(AEGP_StreamRefH stream, const A_Time& at, AEGP_PluginID pluginID,
                                            const SPBasicSuite* basic) {
    AEGP_SuiteHandler suites(basic);
    return ReadStreamValue(suites, stream, at, pluginID, false,
                           [this](const AEGP_StreamValue2& streamValue) -> A_Err {
                               std::int32_t kept = 0;
                               // The host delivers a double; a fraction is dropped, so 2.9 gives
                               // 2, and a value outside int32 becomes -1 without failing the read.
                               value = ToInt32(streamValue.val.one_d, &kept) ? kept : -1;
                               return A_Err(0);
                           });
}

bool PresetPopupParamValues::SetDataWithJson(const GRFX_JsonItem* item) {
    std::int32_t number = 0;
    // A number is taken without checking it against the rows, while a name can only be resolved
    // through them. The rows must therefore be added before a preset value given by name is read.
    if (IsNumber(item)) {
        // The sign is tested after truncation: 3.7 gives 3, -0.5 gives 0 and is accepted, -1 is
        // refused.
        value = ToInt32(item->number, &number) && number >= 0 ? number : -1;
        if (value == -1)
            GRFX_Report("a popup value in preset data is no popup number; the popup is left as it is");
        return value != -1;
    }
    value = item != nullptr && item->type == GRFX_JSON_STRING ? ParamValNameToNum(item->text) : -1;
    if (value == -1) {
        GRFX_Report("a popup value in preset data names no row; the popup is left as it is");
        return false;
    }
    return true;
}

GRFX_JsonItem* PresetPopupParamValues::GetDataToJson() {
    GRFX_JsonItem* item = NewElement();
    // The name is preferred, so a preset follows the row's name even if its number differs on
    // reading. A value without a named row falls back to the number, and SetDataWithJson accepts
    // either kind.
    const std::string name = ParamValNumToName(value);
    if (name.empty())
        item->AddPairNumber("value", value);
    else
        item->AddPairString("value", name.c_str());
    return item;
}
