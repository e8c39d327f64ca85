#include "nodes/data_handlers/PresetLayerHandler.h"

#include "framework/json/GRFX_JsonItem.h"
#include "nodes/data_handlers/ParamDataHandlers.h"

PresetShift PresetSizeShift(int presetWidth, int presetHeight, int compWidth, int compHeight) {
    if (presetWidth == compWidth && presetHeight == compHeight)
        return {};
    return {(compWidth - presetWidth) / 2, (compHeight - presetHeight) / 2};
}

PresetShift PresetSizeShift(const PresetsPeripheralsNodeData& sizes) {
    return PresetSizeShift(sizes.presetWidth, sizes.presetHeight, sizes.compWidth, sizes.compHeight);
}

std::int32_t PresetPackSize(int width, int height) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(width) & 0xFFFFu) |
                                     ((static_cast<std::uint32_t>(height) & 0xFFFFu) << 16));
}

int PresetPackedWidth(std::int32_t packed) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(packed) & 0xFFFFu);
}

int PresetPackedHeight(std::int32_t packed) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(packed) >> 16);
}

bool PresetMaskOutline(const GRFX_JsonItem*, const PresetShift&, Quorvale_path_data_per*) {
    return false;
}

ControlsPresetEffectLayerHandler::ControlsPresetEffectLayerHandler(AEGP_LayerH layerH, const SPBasicSuite* basicSuite)
    : PresetEffectHandler(nullptr, basicSuite), layer(layerH) {}

ControlsPresetEffectLayerHandler::ControlsPresetEffectLayerHandler(const GRFX_JsonItem*, AEGP_LayerH layerH,
                                                                   const SPBasicSuite* basicSuite, std::int32_t,
                                                                   std::int32_t)
    : PresetEffectHandler(nullptr, basicSuite), layer(layerH) {}

void ControlsPresetEffectLayerHandler::ProcessParamValues(const GRFX_JsonItem*, PF_ParamIndex) {}

GRFX_JsonItem* ControlsPresetEffectLayerHandler::ProcessParamValues(PF_ParamIndex) {
    return nullptr;
}

void ControlsPresetEffectLayerHandler::ProcessPresetParam(const GRFX_JsonItem*) {}

GRFX_JsonItem* ControlsPresetEffectLayerHandler::ProcessPresetParam(PF_ParamIndex) {
    return nullptr;
}

void ControlsPresetEffectLayerHandler::ProcessCreateParams(GRFX_JsonItem*) {}

A_long ControlsPresetEffectLayerHandler::GetLayerStreamIdByName(const char*) const {
    return 0;
}

void WritePeripheralLayerKeys(ControlsPresetEffectLayerHandler*, GRFX_JsonItem*) {}

A_Err ReadLayerMaskOutlines(ControlsPresetEffectLayerHandler*, const A_Time&, std::vector<Quorvale_path_data_per>*) {
    return A_Err(0);
}

void AppendUTF8(std::uint32_t codePoint, std::string& out) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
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
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                AppendUTF8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u), out);
                ++i;
            }
            continue; // an unpaired high surrogate is dropped
        }
        AppendUTF8(unit, out); // an unpaired low surrogate appends nothing
    }
    return out;
}

void OriginXYZDataHandler::AdjustValueForLayer(GRFX_JsonItem* element) {
    OriginXYDataHandler::AdjustValueForLayer(element);
}
