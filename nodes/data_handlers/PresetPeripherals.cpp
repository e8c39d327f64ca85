/*
 * Keeps the parameters registered with a preset handler in one ordered list and finds them by key
 * or by index; the scans start at the front, so the first of two equal registrations wins.
 * AddParamData must run before a lookup can find anything, and the data handlers it takes live
 * until the destructor. Layer ids and folders come from the caller's peripheral data instead, and
 * fall back to -1 or empty text while none is set. PresetStream ties a host stream to a scope.
 */
#include "nodes/data_handlers/PresetPeripherals.h"

#include <algorithm>
#include <memory>

const KM_preset_layer_data* PresetsPeripheralsNodeData::FindWritten(std::int32_t presetUid) const {
    // The result points into the caller's vector, so it can go stale as soon as that vector grows.
    if (layers != nullptr)
        for (const KM_preset_layer_data& layer : *layers)
            if (layer.presetUid == presetUid)
                return &layer;
    return nullptr;
}

void PresetsPeripheralsNodeData::PresetsAddResourceToCopyList(const std::string& path) {
    if (copyList != nullptr && std::find(copyList->begin(), copyList->end(), path) == copyList->end())
        copyList->push_back(path);
}

PresetStream::PresetStream(AEGP_SuiteHandler& suites, AEGP_EffectRefH effect, PF_ParamIndex index)
    : suites_(suites) {
    // A failed call must leave null here, because the destructor disposes any non-null reference
    // it finds.
    if (suites_.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream_) != A_Err(0))
        stream_ = nullptr;
}

PresetStream::PresetStream(AEGP_SuiteHandler& suites, AEGP_LayerH layer, A_long which) : suites_(suites) {
    // The null test comes first, so the host is not asked for a stream of no layer.
    if (layer == nullptr || suites_.StreamSuite9()->AEGP_GetNewLayerStream(
                                0, layer, static_cast<AEGP_LayerStream>(which), &stream_) != A_Err(0))
        stream_ = nullptr;
}

PresetStream::~PresetStream() {
    if (stream_ != nullptr)
        suites_.StreamSuite9()->AEGP_DisposeStream(stream_);
}

PresetEffectHandler::PresetEffectHandler(AEGP_EffectRefH effectRef, const SPBasicSuite* basicSuite)
    : basic(basicSuite), effect(effectRef), suites(basicSuite) {}

PresetEffectHandler::~PresetEffectHandler() {
    // Deletes once per entry, so each registration needs a data handler object of its own.
    for (PresetParamData& entry : entries_)
        delete entry.handler;
}

void PresetEffectHandler::AddParamData(PF_ParamIndex index, const char* key, ControlsDataFunctions* handler) {
    // The handler is ours from here on, also when the entry cannot be added.
    std::unique_ptr<ControlsDataFunctions> owned(handler);
    if (owned != nullptr)
        owned->presetHandler = this;
    PresetParamData entry;
    entry.index = index;
    entry.key = key != nullptr ? key : "";
    entries_.push_back(std::move(entry));
    // Ownership passes only after push_back has succeeded; if that throws, `owned` still deletes
    // the handler.
    entries_.back().handler = owned.release();
}

PF_ParamIndex PresetEffectHandler::GetParamIndex(const char* key) const {
    if (key != nullptr)
        for (const PresetParamData& entry : entries_)
            if (entry.key == key)
                return entry.index;
    return -1;
}

std::string PresetEffectHandler::GetParamName(PF_ParamIndex index) const {
    for (const PresetParamData& entry : entries_)
        if (entry.index == index)
            return entry.key;
    return std::string();
}

ControlsDataFunctions* PresetEffectHandler::GetParamHandler(PF_ParamIndex index, int* position) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].index == index) {
            // The position tells an entry without a handler from no entry at all, since both
            // return null: with indices 5 and 9 registered in that order, 9 gives position 1 and 7
            // gives -1.
            if (position != nullptr)
                *position = static_cast<int>(i);
            return entries_[i].handler;
        }
    }
    if (position != nullptr)
        *position = -1;
    return nullptr;
}

std::int32_t PresetEffectHandler::SearchPresetLayerIds(std::int32_t presetUid) const {
    const KM_preset_layer_data* layer = peripheral != nullptr ? peripheral->FindWritten(presetUid) : nullptr;
    return layer != nullptr ? layer->layerId : -1;
}

std::string PresetEffectHandler::FirstPresetFolder() const {
    return peripheral != nullptr ? peripheral->presetsRoot : std::string();
}

std::string PresetEffectHandler::SecondPresetFolder() const {
    return peripheral != nullptr ? peripheral->resourceFolder : std::string();
}

void PresetEffectHandler::ProcessApplyGeneral(const GRFX_JsonItem*) {}

GRFX_JsonItem* PresetEffectHandler::ProcessCreateDataGeneral() {
    return nullptr;
}

void PresetEffectHandler::ListResourcesForCollection() {}

std::string unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 == text.size()) {
            out.push_back('\\');
            break;
        }
        // Stepping i here consumes the escaped character, so the second of two backslashes cannot
        // start a new escape: backslash, backslash, n comes out as a backslash and an n, not as a
        // line break.
        switch (text[++i]) {
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'v':
            out.push_back('\v');
            break;
        case '\'':
            out.push_back('\'');
            break;
        case '\\':
            out.push_back('\\');
            break;
        default:
            break; // dropped with the backslash
        }
    }
    return out;
}
