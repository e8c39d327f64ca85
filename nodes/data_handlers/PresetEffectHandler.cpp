// The preset handler's document side: parameter entries written from the host's streams and applied
// back to them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "framework/json/GRFX_JsonAccess.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/report/GRFX_Report.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "nodes/data_handlers/PresetPeripherals.h"

using namespace grfx_json;

namespace {

// ---- JSON items ----

// A deep copy (keys, texts, numbers, children).
GRFX_JsonItem* CloneJson(const GRFX_JsonItem* item) {
    // The copy is held by a unique_ptr until the end, so a throw while children are being cloned
    // frees what has been built so far. Null children are left out.
    auto copy = std::make_unique<GRFX_JsonItem>();
    GRFX_JsonItem::AllocateAndCopyStr(&copy->key, copy->keyMem, item->key);
    GRFX_JsonItem::AllocateAndCopyStr(&copy->text, copy->textMem, item->text);
    copy->type = item->type;
    copy->number = item->number;
    for (const GRFX_JsonItem* child : item->children)
        if (child != nullptr)
            copy->AddItem(CloneJson(child));
    // Set after the children are added, so the copy ends with the source's count whatever AddItem
    // did to it. The caller owns the returned item.
    copy->count = item->count;
    return copy.release();
}

// The "time" of an element in seconds: 0 when absent; false when it is no finite number.
bool ElementSeconds(const GRFX_JsonItem* element, double* seconds) {
    // The result is set to 0 before any check, so it is defined even when the function gives
    // false.
    const GRFX_JsonItem* time = Member(element, "time");
    *seconds = 0;
    if (time == nullptr)
        return true;
    if (!IsFiniteNumber(time))
        return false;
    *seconds = time->number;
    return true;
}

// ---- Host objects ----

AEGP_StreamType StreamType(AEGP_SuiteHandler& suites, AEGP_StreamRefH stream) {
    AEGP_StreamType type = AEGP_StreamType_NO_DATA;
    // A failed query is reported as NO_DATA, so callers handle it like a stream without values:
    // HasPlainForm refuses it and FindParamIndexByName passes over it.
    if (suites.StreamSuite9()->AEGP_GetStreamType(stream, &type) != A_Err(0))
        return AEGP_StreamType_NO_DATA;
    return type;
}

// Stream types whose values have a plain preset form.
bool HasPlainForm(AEGP_StreamType type) {
    // This list has to match the cases of ConvertStreamValToJson. GetParamValue converts once the
    // type has passed here, and a type known only here would give it a null value to store.
    switch (type) {
    case AEGP_StreamType_ThreeD_SPATIAL:
    case AEGP_StreamType_ThreeD:
    case AEGP_StreamType_TwoD_SPATIAL:
    case AEGP_StreamType_TwoD:
    case AEGP_StreamType_OneD:
    case AEGP_StreamType_COLOR:
        return true;
    default:
        return false;
    }
}

// Parameter types that carry no preset value.
bool HasPresetValue(PF_ParamType type) {
    // Types not listed here count as carrying a value; one whose stream has neither a handler nor
    // a plain form ends up with an empty "values" list.
    switch (type) {
    case PF_Param_RESERVED:
    case PF_Param_NO_DATA:
    case PF_Param_GROUP_START:
    case PF_Param_GROUP_END:
    case PF_Param_BUTTON:
        return false;
    default:
        return true;
    }
}

long KeyframeCount(AEGP_SuiteHandler& suites, AEGP_StreamRefH stream) {
    A_long count = 0;
    // A failed count reads as no keyframes, so StreamValuesToJson still writes one value for the
    // stream.
    if (suites.KeyframeSuite3()->AEGP_GetStreamNumKFs(stream, &count) != A_Err(0))
        return 0;
    return count;
}

// The text of a host memory handle (up to its first NUL), which is freed.
std::string TakeMemHandleText(AEGP_SuiteHandler& suites, AEGP_MemHandle handle) {
    std::string text;
    AEGP_MemorySuite1* memory = suites.MemorySuite1();
    void* bytes = nullptr;
    AEGP_MemSize size = 0;
    // The lock is tried only after the size is known, because the size bounds the search for the
    // NUL; a text that fills the handle without one is cut at the handle's end.
    if (memory->AEGP_GetMemHandleSize(handle, &size) == A_Err(0) &&
        memory->AEGP_LockMemHandle(handle, &bytes) == A_Err(0) && bytes != nullptr) {
        const char* chars = static_cast<const char*>(bytes);
        text.assign(chars, strnlen(chars, static_cast<std::size_t>(size)));
        memory->AEGP_UnlockMemHandle(handle);
    }
    // Freed on the failing paths too, where the text stays empty. The handle must not be used
    // after this call.
    memory->AEGP_FreeMemHandle(handle);
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length test comes first because the sizes are unsigned: with a shorter text the
    // subtraction would wrap round to a huge position.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
    // The range is half open and an empty one gives true. The caller must keep `to` within the
    // text.
    for (std::size_t i = from; i < to; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

} // namespace

A_Time PresetSecondsToTime(double seconds) {
    constexpr A_u_long kScale = 3600;
    // Times are kept in 1/3600 s and rounded to the nearest unit: 1.5 s gives 5400/3600, and 1/30
    // s gives 120/3600. A NaN or infinite time becomes 0.
    const double units = std::isfinite(seconds) ? std::round(seconds * kScale) : 0.0;
    // The clamp is done in double, before the cast, because casting a double outside the integer's
    // range is undefined behaviour. With a 32-bit A_long the largest time is about 596523 s.
    constexpr double kMax = static_cast<double>(std::numeric_limits<A_long>::max());
    constexpr double kMin = static_cast<double>(std::numeric_limits<A_long>::min());
    return A_Time{static_cast<A_long>(std::clamp(units, kMin, kMax)), kScale};
}

// ---- Conversions ----

bool PresetEffectHandler::ConvertJsonToStreamVal(const GRFX_JsonItem* value, AEGP_StreamVal2* out) {
    // The whole union is cleared first, so `out` is all zero when the value is refused.
    std::memset(out, 0, sizeof *out);
    double components[4] = {0, 0, 0, 0};
    if (IsFiniteNumber(value)) {
        // A single number fills the first component, which is where the union's one_d lies; the
        // other three stay 0.
        components[0] = value->number;
    } else if (value != nullptr && value->type == GRFX_JSON_ARRAY && !value->children.empty() &&
               value->children.size() <= 4) {
        // One to four numbers are taken in order and the rest stay 0: [10, 20] gives {10, 20, 0,
        // 0}, read as two_d {10, 20}. The number of components is not compared with the stream's
        // type. A single entry that is no finite number refuses the whole value.
        for (std::size_t i = 0; i < value->children.size(); ++i) {
            if (!IsFiniteNumber(value->children[i]))
                return false;
            components[i] = value->children[i]->number;
        }
    } else {
        return false;
    }
    // Writing four_d serves every plain type, since two_d, three_d and color start at the same
    // address and are made of doubles in the same order.
    out->four_d = AEGP_FourDVal{components[0], components[1], components[2], components[3]};
    return true;
}

GRFX_JsonItem* PresetEffectHandler::ConvertStreamValToJson(AEGP_StreamType type,
                                                           const AEGP_StreamVal2& value) {
    auto array = [](std::initializer_list<double> numbers) {
        GRFX_JsonItem* item = NewParsed("[]");
        for (double n : numbers)
            item->AddPairNumber(nullptr, n);
        return item;
    };
    switch (type) {
    case AEGP_StreamType_ThreeD_SPATIAL:
    case AEGP_StreamType_ThreeD:
        return array({value.three_d.x, value.three_d.y, value.three_d.z});
    case AEGP_StreamType_TwoD_SPATIAL:
    case AEGP_StreamType_TwoD:
        return array({value.two_d.x, value.two_d.y});
    case AEGP_StreamType_OneD:
        return NewNumber(value.one_d);
    case AEGP_StreamType_COLOR:
        // Alpha goes first because that is the member order of the host's colour value;
        // ConvertJsonToStreamVal fills the members by position, so another order here would swap
        // channels on reading back.
        return array({value.color.alphaF, value.color.redF, value.color.greenF, value.color.blueF});
    default:
        return nullptr;
    }
}

// ---- Data handlers ----

bool PresetEffectHandler::SetParamFromJson(const GRFX_JsonItem* value, AEGP_StreamRefH stream,
                                           PF_ParamIndex index, double seconds) {
    ControlsDataFunctions* handler = GetParamHandler(index);
    // False means that the value is not handled here and the caller should try the plain form.
    // Handlers with `converts` clear, such as the origins, take this way.
    if (handler == nullptr || !handler->converts)
        return false;
    // Clearing comes before reading because the graph handlers merge the preset's points into
    // those they hold; without it, points of an earlier element would stay in the next one.
    handler->ClearForPresetValue();
    // A value the handler refuses (it says why) is handled: nothing is written in its place.
    if (!handler->SetDataWithJson(value))
        return true;
    // The time has to be set before SetParamValue, which has no time argument and takes it from
    // the handler.
    handler->time = PresetSecondsToTime(seconds);
    handler->SetParamValue(stream, 0, basic);
    return true;
}

GRFX_JsonItem* PresetEffectHandler::GetParamToJson(AEGP_StreamRefH stream, PF_ParamIndex index,
                                                   double seconds) {
    // `converts` is not tested here, unlike in SetParamFromJson: a handler that does not convert
    // can return null from GetDataToJson, as the origins do, and GetParamValue then goes on to the
    // plain form.
    ControlsDataFunctions* handler = GetParamHandler(index);
    if (handler == nullptr)
        return nullptr;
    // The keyframe being written is read at its own host time, not at the seconds rounded.
    const A_Time at = seconds == readSeconds_ ? readTime_ : PresetSecondsToTime(seconds);
    if (handler->GetParamValue(stream, at, 0, basic) != A_Err(0)) {
        GRFX_Report("the value of \"" + GetParamName(index) + "\" cannot be read; it is not written");
        return nullptr;
    }
    GRFX_JsonItem* element = handler->GetDataToJson();
    // The element carries the time of the value it holds, as the plain form does.
    if (element != nullptr)
        if (GRFX_JsonItem* time = (*element)("time"); time != nullptr && time->type == GRFX_JSON_NUMBER)
            time->number = seconds;
    return element;
}

void PresetEffectHandler::AdjustParamValue(GRFX_JsonItem* element, AEGP_StreamRefH, PF_ParamIndex index,
                                           double) {
    // Runs for handlers with `converts` clear as well, which is how an origin's point is shifted
    // although it is written in the plain form. Without a handler the element stays as it is.
    if (ControlsDataFunctions* handler = GetParamHandler(index))
        handler->AdjustValueForLayer(element);
}

// ---- Writing ----

GRFX_JsonItem* PresetEffectHandler::GetParamValue(AEGP_KeyframeIndex keyframe, AEGP_StreamRefH stream,
                                                  PF_ParamIndex index) {
    // A negative keyframe index stands for a stream without keyframes, which is read at time 0.
    A_Time at{0, 1};
    if (keyframe >= 0 && suites.KeyframeSuite3()->AEGP_GetKeyframeTime(
                             stream, keyframe, AEGP_LTimeMode_LayerTime, &at) != A_Err(0))
        return nullptr;
    const double seconds =
        at.scale != 0 ? static_cast<double>(static_cast<float>(at.value) / static_cast<float>(at.scale))
                      : 0.0;
    // Both are set before GetParamToJson, which compares its seconds with readSeconds_ to get the
    // exact host time back. A key at 1001/30000 s would otherwise be read at 120/3600 s, slightly
    // beside the key.
    readTime_ = at;
    readSeconds_ = seconds;
    if (GRFX_JsonItem* element = GetParamToJson(stream, index, seconds))
        return element;

    const AEGP_StreamType type = StreamType(suites, stream);
    if (!HasPlainForm(type))
        return nullptr;
    AEGP_StreamValue2 value{};
    // The 1 asks for the value before expressions, so the entry holds the keyed value and not the
    // expression's result; AddStreamExpression stores the expression's text separately.
    if (suites.StreamSuite9()->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &at, 1, &value) !=
        A_Err(0))
        return nullptr;
    std::unique_ptr<GRFX_JsonItem> plain;
    // The host's value must be disposed of on both ways out, so a throw during the conversion is
    // caught, the value given back and the exception passed on.
    try {
        plain.reset(ConvertStreamValToJson(type, value.val));
    } catch (...) {
        suites.StreamSuite9()->AEGP_DisposeStreamValue(&value);
        throw;
    }
    suites.StreamSuite9()->AEGP_DisposeStreamValue(&value);
    std::unique_ptr<GRFX_JsonItem> element(NewParsed("{}"));
    // The plain element has the form {"time": seconds, "value": number or list}, the same two
    // members that CheckParamValue and ApplyParamValue read.
    element->AddPairNumber("time", seconds);
    AddKeyed(element.get(), "value", plain.release());
    return element.release();
}

GRFX_JsonItem* PresetEffectHandler::StreamValuesToJson(AEGP_StreamRefH stream, PF_ParamIndex index) {
    std::unique_ptr<GRFX_JsonItem> values(NewParsed("[]"));
    // The list carries its own key, because ProcessPresetParam adds it to the entry with AddItem,
    // which is given no name.
    GRFX_JsonItem::AllocateAndCopyStr(&values->key, values->keyMem, "values");
    if (stream == nullptr)
        return values.release();
    const long keys = KeyframeCount(suites, stream);
    // Without keyframes the loop runs once with k = -1, giving one element at time 0; with three
    // keyframes it runs for 0, 1 and 2. An element that cannot be read is left out and the others
    // are still written.
    for (long k = keys <= 0 ? -1 : 0; k < (keys <= 0 ? 0 : keys); ++k)
        if (GRFX_JsonItem* element = GetParamValue(static_cast<AEGP_KeyframeIndex>(k), stream, index))
            values->AddItem(element);
    return values.release();
}

GRFX_JsonItem* PresetEffectHandler::ProcessParamValues(PF_ParamIndex index) {
    PresetStream stream(suites, effect, index);
    return StreamValuesToJson(stream.get(), index);
}

void PresetEffectHandler::AddStreamExpression(GRFX_JsonItem* entry, AEGP_StreamRefH stream) {
    A_Boolean canVary = 0;
    A_Boolean enabled = 0;
    AEGP_StreamSuite9* streams = suites.StreamSuite9();
    // The tests run in this order so that the expression state is asked only of a stream that can
    // vary over time. A disabled expression is not written, so the preset does not bring it back.
    if (stream != nullptr && streams->AEGP_CanVaryOverTime(stream, &canVary) == A_Err(0) && canVary &&
        streams->AEGP_GetExpressionState(0, stream, &enabled) == A_Err(0) && enabled) {
        AEGP_MemHandle text = nullptr;
        if (streams->AEGP_GetExpression(0, stream, &text) == A_Err(0) && text != nullptr)
            entry->AddPairString("expression", TakeMemHandleText(suites, text).c_str());
    }
}

GRFX_JsonItem* PresetEffectHandler::ProcessPresetParam(PF_ParamIndex index) {
    PF_ParamType type = PF_Param_RESERVED;
    PF_ParamDefUnion definition{};
    if (suites.EffectSuite2()->AEGP_GetEffectParamUnionByIndex(0, effect, index, &type, &definition) !=
            A_Err(0) ||
        !HasPresetValue(type))
        return nullptr;
    // The name is the key by which the entry is found again on applying, so a parameter without
    // one gets no entry.
    const std::string key = GetParamName(index);
    if (key.empty())
        return nullptr;

    std::unique_ptr<GRFX_JsonItem> entry(NewParsed("{}"));
    entry->AddPairString("param", key.c_str());
    entry->AddItem(ProcessParamValues(index));

    // ProcessParamValues opens a stream of its own for the values; this one serves the expression.
    PresetStream stream(suites, effect, index);
    AddStreamExpression(entry.get(), stream.get());
    return entry.release();
}

void PresetEffectHandler::ProcessCreateParams(GRFX_JsonItem* params) {
    A_long count = 0;
    if (suites.StreamSuite9()->AEGP_GetEffectNumParamStreams(effect, &count) != A_Err(0))
        return;
    // Starts at 1 because parameter 0 of an effect is its input layer. Parameters that give no
    // entry are skipped without a gap in the list.
    for (A_long index = 1; index < count; ++index)
        if (GRFX_JsonItem* entry = ProcessPresetParam(static_cast<PF_ParamIndex>(index)))
            params->AddItem(entry);
}

GRFX_JsonItem* PresetEffectHandler::ProcessCreateData() {
    std::unique_ptr<GRFX_JsonItem> data(NewParsed("{}"));
    data->AddPairString("nodeType", sectionName.c_str());
    data->AddPairString("nodeName", nodeName.c_str());
    if (GRFX_JsonItem* general = ProcessCreateDataGeneral())
        data->AddPairItem("general", general);
    data->AddPairArray("params");
    // children.back() is the "params" array only because it was added just before; a member added
    // in between would receive the entries instead.
    ProcessCreateParams(data->children.back());
    return data.release();
}

GRFX_JsonItem* PresetEffectHandler::ProcessCreatePreset() {
    std::unique_ptr<GRFX_JsonItem> data(ProcessCreateData());
    data->AddPairString("presetType", sectionName.c_str());
    return data.release();
}

PF_ParamIndex PresetEffectHandler::FindParamIndexByName(const char* name) {
    A_long count = 0;
    // 0 means not found. It cannot be mistaken for a match, since the search starts at 1.
    if (name == nullptr || suites.StreamSuite9()->AEGP_GetEffectNumParamStreams(effect, &count) != A_Err(0))
        return 0;
    for (A_long index = 1; index < count; ++index) {
        PresetStream stream(suites, effect, static_cast<PF_ParamIndex>(index));
        if (stream.get() == nullptr || StreamType(suites, stream.get()) == AEGP_StreamType_NO_DATA)
            continue;
        // The 1 asks the host for the English name, so the result does not depend on the host's
        // language. The comparison is exact, letter case included, and the first match wins.
        char streamName[1024] = {};
        if (suites.StreamSuite9()->AEGP_GetStreamName(stream.get(), 1, streamName) == A_Err(0) &&
            std::strcmp(streamName, name) == 0)
            return static_cast<PF_ParamIndex>(index);
    }
    return 0;
}

// ---- Applying ----

bool PresetEffectHandler::CheckParamValue(const GRFX_JsonItem* element, AEGP_StreamRefH stream,
                                          AEGP_StreamType type, PF_ParamIndex index) {
    // A trial run of ApplyParamValue: the same adjustment and conversion, but nothing is written
    // to the stream. It does overwrite the value kept in the handler, which ApplyParamValue clears
    // and fills again.
    double seconds = 0;
    if (ObjectOf(element) == nullptr || ObjectOf(element)->type != GRFX_JSON_OBJECT ||
        Member(element, "value") == nullptr || !ElementSeconds(element, &seconds))
        return false;
    std::unique_ptr<GRFX_JsonItem> copy(CloneJson(element));
    AdjustParamValue(copy.get(), stream, index, seconds);
    // Fetched after the adjustment, which may change the element. It points into the copy, so the
    // copy has to outlive its use.
    const GRFX_JsonItem* value = Member(copy.get(), "value");
    ControlsDataFunctions* handler = GetParamHandler(index);
    if (handler != nullptr && handler->converts) {
        handler->ClearForPresetValue();
        return handler->SetDataWithJson(value);
    }
    // Only the outcome of the conversion counts here; the converted value is dropped.
    AEGP_StreamVal2 plain;
    return HasPlainForm(type) && ConvertJsonToStreamVal(value, &plain);
}

void PresetEffectHandler::ApplyParamValue(const GRFX_JsonItem* element, AEGP_StreamRefH stream,
                                          PF_ParamIndex index) {
    double seconds = 0;
    if (element == nullptr || !ElementSeconds(element, &seconds))
        return;
    // The adjustment works on a copy: the document stays as it was read.
    std::unique_ptr<GRFX_JsonItem> copy(CloneJson(element));
    AdjustParamValue(copy.get(), stream, index, seconds);
    const GRFX_JsonItem* value = Member(copy.get(), "value");
    // True covers both a value that was written and one that the handler refused; in neither case
    // may the plain form below be tried.
    if (SetParamFromJson(value, stream, index, seconds))
        return;
    // Reached when the parameter has no converting handler. The type is tested before the
    // conversion, so an arbitrary-data stream is not given plain numbers.
    AEGP_StreamValue2 plain{};
    if (!HasPlainForm(StreamType(suites, stream)) || !ConvertJsonToStreamVal(value, &plain.val)) {
        GRFX_Report("a preset value of \"" + GetParamName(index) +
                    "\" does not fit its parameter; it is not applied");
        return;
    }
    SetStreamValueOrKeyframe(stream, 0, basic, &plain, PresetSecondsToTime(seconds));
}

void PresetEffectHandler::ApplyValuesToStream(const GRFX_JsonItem* values, AEGP_StreamRefH stream,
                                              PF_ParamIndex index) {
    if (values == nullptr || values->type != GRFX_JSON_ARRAY) {
        GRFX_Report("the values of \"" + GetParamName(index) +
                    "\" are no list; the parameter is left as it is");
        return;
    }
    // An empty list is accepted without a report and changes nothing.
    if (stream == nullptr || values->children.empty())
        return;
    const AEGP_StreamType type = StreamType(suites, stream);
    // All elements are checked before the first is written, so a damaged last element cannot leave
    // the parameter half applied.
    for (const GRFX_JsonItem* element : values->children) {
        if (!CheckParamValue(element, stream, type, index)) {
            GRFX_Report("a preset value of \"" + GetParamName(index) +
                        "\" is damaged or does not fit; the parameter is left as it is");
            return;
        }
    }
    // SetStreamValueOrKeyframe makes keyframes only in a stream that already has one. With values
    // at 0 s and 2 s, the key inserted at 0/3600 makes the second become a key at 7200/3600;
    // without it both would go to the plain stream value and only the last would remain. A single
    // element needs no key, so an unkeyed stream stays unkeyed.
    if (values->children.size() >= 2) {
        double first = 0;
        ElementSeconds(values->children[0], &first);
        const A_Time at = PresetSecondsToTime(first);
        AEGP_KeyframeIndex key = 0;
        suites.KeyframeSuite3()->AEGP_InsertKeyframe(stream, AEGP_LTimeMode_LayerTime, &at, &key);
    }
    // Keyframes the stream already had at other times are not removed.
    for (const GRFX_JsonItem* element : values->children)
        ApplyParamValue(element, stream, index);
}

void PresetEffectHandler::ProcessParamValues(const GRFX_JsonItem* values, PF_ParamIndex index) {
    if (values == nullptr || values->type != GRFX_JSON_ARRAY) {
        // The null stream does no harm, because a value that is no list is reported and left
        // before the stream is looked at.
        ApplyValuesToStream(values, nullptr, index); // reports
        return;
    }
    PresetStream stream(suites, effect, index);
    ApplyValuesToStream(values, stream.get(), index);
}

void PresetEffectHandler::ApplyStreamExpression(const GRFX_JsonItem* entry, AEGP_StreamRefH stream,
                                                PF_ParamIndex index) {
    const GRFX_JsonItem* expression = Member(entry, "expression");
    // An entry without an expression is normal and leaves the stream's present expression
    // untouched.
    if (expression == nullptr)
        return;
    if (expression->type != GRFX_JSON_STRING || expression->text == nullptr) {
        GRFX_Report("the expression of \"" + GetParamName(index) + "\" is no text; it is not applied");
        return;
    }
    A_Boolean canVary = 0;
    AEGP_StreamSuite9* streams = suites.StreamSuite9();
    // The same condition as in AddStreamExpression, but reported here, since the preset asks for
    // something the parameter cannot take.
    if (stream == nullptr || streams->AEGP_CanVaryOverTime(stream, &canVary) != A_Err(0) || !canVary) {
        GRFX_Report('"' + GetParamName(index) + "\" cannot vary over time; its expression is not applied");
        return;
    }
    // The document reader has decoded the text's escapes already.
    streams->AEGP_SetExpression(0, stream, expression->text);
    // Enabled after the text is set, so the state applies to the new expression. The preset holds
    // no state of its own, because only enabled expressions are written.
    streams->AEGP_SetExpressionState(0, stream, 1);
}

void PresetEffectHandler::ProcessPresetParam(const GRFX_JsonItem* entry) {
    const GRFX_JsonItem* param = Member(entry, "param");
    if (param == nullptr || param->type != GRFX_JSON_STRING || param->text == nullptr) {
        GRFX_Report("a parameter entry of the preset names no parameter; it is skipped");
        return;
    }
    const PF_ParamIndex index = GetParamIndex(param->text);
    // A name with no index is passed over without a report; the other entries are still applied.
    if (index < 0)
        return;
    // Values and expression are independent: either may be absent, and refused values do not keep
    // the expression from being applied.
    if (const GRFX_JsonItem* values = Member(entry, "values"))
        ProcessParamValues(values, index);
    // Tested here as well, so that no stream is opened for an entry without an expression.
    if (Member(entry, "expression") == nullptr)
        return;
    PresetStream stream(suites, effect, index);
    ApplyStreamExpression(entry, stream.get(), index);
}

void PresetEffectHandler::ProcessApply(const GRFX_JsonItem* params) {
    if (params == nullptr || params->type != GRFX_JSON_ARRAY) {
        GRFX_Report("the preset's parameters are no list; nothing is applied");
        return;
    }
    // Entries are applied in document order, and a bad one costs only itself. When a parameter is
    // listed twice, the later entry is applied on top of the earlier one.
    for (const GRFX_JsonItem* entry : params->children)
        ProcessPresetParam(entry);
}

// ---- Resources ----

void PresetEffectHandler::ListResourcesForCollectionHandleFilesAndSequences(PF_ParamIndex pathIndex,
                                                                            PF_ParamIndex flagIndex) {
    // The cast also gives null when the parameter has no handler or one of another kind; then
    // there is nothing to list.
    auto* file = dynamic_cast<FilePathDataHandler*>(GetParamHandler(pathIndex));
    if (file == nullptr || peripheral == nullptr)
        return;
    const std::string path = file->GetPath();
    if (path.empty())
        return;

    bool sequence = false;
    // A flag index of -1 means that the parameter has no sequence switch, so the path is a single
    // file.
    if (flagIndex != -1) {
        // The flag is read through the entry that would be written for it, and only its first
        // value counts: a keyed flag is judged by its first keyframe. A missing or non-numeric
        // value means no sequence.
        std::unique_ptr<GRFX_JsonItem> flag(ProcessPresetParam(flagIndex));
        const GRFX_JsonItem* values = Member(flag.get(), "values");
        const GRFX_JsonItem* first = values != nullptr ? (*values)[0] : nullptr;
        const GRFX_JsonItem* value = Member(first, "value");
        sequence = IsFiniteNumber(value) && value->number != 0;
    }
    if (!sequence) {
        peripheral->PresetsAddResourceToCopyList(path);
        return;
    }
    // Sequences are gathered only for names ending in lower-case ".obj"; for another ending
    // nothing is listed, not even the path itself.
    if (!EndsWith(path, ".obj"))
        return;

    // For "models/walk_012.obj" the folder is "models", the stem "walk_012" and the prefix
    // "walk_". A path without a slash is looked up in the current folder.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string stem = fileName.substr(0, fileName.size() - 4);
    std::size_t prefixLength = stem.size();
    // Only the digits at the end are dropped, so "v2_walk_012" keeps "v2_walk_". A stem of digits
    // alone gives an empty prefix.
    while (prefixLength > 0 && stem[prefixLength - 1] >= '0' && stem[prefixLength - 1] <= '9')
        --prefixLength;
    const std::string prefix = stem.substr(0, prefixLength);

    // The error codes keep the directory iteration from throwing: a folder that cannot be opened
    // lists nothing, and an error midway ends the loop with the files found so far kept.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileError;
        // With "walk_012.obj", "walk_013.obj" is taken, "walk_7.obj" fails on its length and
        // "walk_0a2.obj" on its digits. The length is compared first, which also makes the
        // position size - 4 valid. A name without a number, such as "walk.obj", matches only
        // itself.
        if (name.size() == fileName.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            EndsWith(name, ".obj") && AllDigits(name, prefix.size(), name.size() - 4) &&
            !it->is_directory(fileError))
            peripheral->PresetsAddResourceToCopyList(folder + "/" + name);
    }
}
