// The effect-controls panel of one layer as the command-line host shows it: the custom-UI areas of
// the layer's effects (the parameter titles and controls an effect draws itself), drawn one under the
// other in the layer's effect order, each effect's under a header row with the effect's name, and
// beside each area, in a column at the left, the name of its parameter as the host shows it. Each
// effect has one custom-UI context of the effect-controls window (host::UiContext), opened for the
// panel and closed with it; each area is one draw event of that context on a canvas of the area's
// size, copied into the panel's picture right of the name column.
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
    std::string name;         // of its parameter, drawn beside it
    int left = 0;             // where the area starts in the picture
};

// The header row of one effect's areas.
struct ControlsHeader {
    EffectInstance* effect = nullptr;
    std::string name;
    int top = 0;
};

class ControlsPanel {
public:
    // Height of a title area whose parameter names none.
    static constexpr int kTitleHeight = 17;
    // Space between two areas, and more between two effects.
    static constexpr int kAreaGap = 2;
    static constexpr int kEffectGap = 8;
    // An effect's header row; the names' size and the space around them in their column.
    static constexpr int kHeaderHeight = 20;
    static constexpr double kNameSize = 12;
    static constexpr int kNamePad = 8;
    static constexpr int kMinNameColumn = 120;
    // The tallest picture the panel makes.
    static constexpr int kMaxHeight = 30000;

    ControlsPanel(Host& host, Layer& layer, int width);
    ~ControlsPanel();
    ControlsPanel(const ControlsPanel&) = delete;
    ControlsPanel& operator=(const ControlsPanel&) = delete;

    // The areas of every effect now on the layer: those of parameters that are shown in the
    // effect-controls window (not invisible, not NO_ECW_UI, stream not hidden), a title area before a
    // control area. Areas whose parameter's flags ask for both get both. Each carries its
    // parameter's name: the stream's, else the parameter's.
    static std::vector<ControlsArea> listAreas(Layer& layer);

    // Lists the areas and draws each into the picture. Every area is drawn whatever an earlier one
    // answered; the first error is returned (each area keeps its own). A picture taller than
    // kMaxHeight is not drawn: PF_Err_OUT_OF_MEMORY.
    PF_Err draw();
    const std::vector<ControlsArea>& areas() const { return areas_; }
    const std::vector<ControlsHeader>& headers() const { return headers_; }
    // Width of the names' column: the widest name with kNamePad on both sides, at least
    // kMinNameColumn; the areas start there and are as wide as the panel was made.
    int nameColumn() const { return name_column_; }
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
    std::vector<ControlsHeader> headers_;
    int name_column_ = kMinNameColumn;
    bool too_tall_ = false;
    std::unique_ptr<DrawbotCanvas> canvas_;
};

} // namespace host
