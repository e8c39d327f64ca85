// The effect-controls panel of one layer as the command-line host shows it: the custom-UI areas of
// the layer's effects (the parameter titles and controls an effect draws itself), drawn one under the
// other in the layer's effect order. Each effect has one custom-UI context of the effect-controls
// window (host::UiContext), opened for the panel and closed with it; each area is one draw event of
// that context on a canvas of the area's size, copied into the panel's picture.
#pragma once

#include "host/include/AE_Effect.h"
#include "host/src/drawbot.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

class Host;
class UiContext;
struct EffectInstance;
struct Layer;

// One custom-UI area of the panel and where it lies in the picture.
struct ControlsArea {
    EffectInstance* effect = nullptr;
    PF_ParamIndex index = 0;
    PF_EffectArea area = PF_EA_CONTROL;
    int top = 0;
    int height = 0;
    PF_Err err = PF_Err_NONE; // of its draw event
};

class ControlsPanel {
public:
    // Height of a title area whose parameter names none.
    static constexpr int kTitleHeight = 17;
    // Space between two areas, and more between two effects.
    static constexpr int kAreaGap = 2;
    static constexpr int kEffectGap = 8;
    // The tallest picture the panel makes.
    static constexpr int kMaxHeight = 30000;

    ControlsPanel(Host& host, Layer& layer, int width);
    ~ControlsPanel();
    ControlsPanel(const ControlsPanel&) = delete;
    ControlsPanel& operator=(const ControlsPanel&) = delete;

    // The areas of every effect now on the layer: those of parameters that are shown in the
    // effect-controls window (not invisible, not NO_ECW_UI, stream not hidden), a title area before a control area. Areas whose parameter's flags ask for both get both.
    static std::vector<ControlsArea> listAreas(Layer& layer);

    // Lists the areas and draws each into the picture. Every area is drawn whatever an earlier one
    // answered; the first error is returned (each area keeps its own). A picture taller than
    // kMaxHeight is not drawn: PF_Err_OUT_OF_MEMORY.
    PF_Err draw();
    const std::vector<ControlsArea>& areas() const { return areas_; }
    // The last draw found the areas taller than kMaxHeight together and drew nothing.
    bool tooTall() const { return too_tall_; }
    // The picture of the last draw (one grey pixel row before any).
    DrawbotCanvas& canvas() { return *canvas_; }
    bool writePng(const std::string& path, std::string* error = nullptr) const {
        return canvas_->writePng(path, error);
    }

private:
    Host& host_;
    Layer& layer_;
    int width_;
    std::vector<ControlsArea> areas_;
    bool too_tall_ = false;
    std::unique_ptr<DrawbotCanvas> canvas_;
};

} // namespace host
