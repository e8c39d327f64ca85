// The layer's effect-controls panel: its custom-UI areas drawn one under the other.
#include "host/src/controls_panel.h"

#include "host/src/host.h"
#include "host/src/ui_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace host {
namespace {

// Builds one picture of a layer's custom-UI areas in passes. A walk over the effects lists the
// areas, a layout pass gives each its top and adds the header rows, and a canvas is then made to
// the total height. Last, each area is drawn through its effect's UI context and pasted in. The
// layout and the contexts both detect a new effect by comparing neighbouring areas, so the list
// must keep each effect's areas together.
constexpr float kPanelGrey = 0.16f;
// The host's header row and its text, and the parameter names.
constexpr float kHeaderGrey = 0.22f;
constexpr std::array<float, 4> kHeaderText{0.92f, 0.92f, 0.92f, 1};
constexpr std::array<float, 4> kNameText{0.78f, 0.78f, 0.78f, 1};

// The name the host shows for a parameter: its stream's, else the parameter's own.
std::string paramName(const EffectInstance& effect, const Plugin& plugin, size_t index) {
    if (!effect.streams[index].name.empty())
        return effect.streams[index].name;
    const PF_ParamDef& def = plugin.params[index].def;
    // The length is bounded by the array, since a name that fills it has no closing NUL.
    return std::string(def.name, strnlen(def.name, sizeof def.name));
}

std::string effectName(const EffectInstance& effect) {
    if (!effect.name.empty())
        return effect.name;
    return effect.plugin != nullptr ? effect.plugin->name : std::string();
}

} // namespace

// The canvas exists from here on, so canvas() and writePng() work before the first draw.
ControlsPanel::ControlsPanel(Host& host, Layer& layer, int width)
    : host_(host), layer_(layer), width_(std::max(width, 1)),
      canvas_(std::make_unique<DrawbotCanvas>(width_, 1)) {
    canvas_->clear(kPanelGrey, kPanelGrey, kPanelGrey, 1);
}

ControlsPanel::~ControlsPanel() = default;

std::vector<ControlsArea> ControlsPanel::listAreas(Layer& layer) {
    HostLock::Scope lock;
    std::vector<ControlsArea> out;
    for (auto& effect : layer.effects) {
        Plugin* plugin = effect->plugin;
        if (plugin == nullptr)
            continue;
        // Both lists are indexed below, so the shorter one sets the limit; index 0 is the input
        // layer and is skipped.
        const size_t count = std::min(plugin->params.size(), effect->streams.size());
        for (size_t i = 1; i < count; ++i) {
            const PF_ParamDef& def = plugin->params[i].def;
            if ((def.ui_flags & (PF_PUI_INVISIBLE | PF_PUI_NO_ECW_UI)) ||
                (effect->streams[i].dyn_flags & AEGP_DynStreamFlag_HIDDEN))
                continue;
            const int height = def.ui_height > 0 ? def.ui_height : 0;
            const std::string name = paramName(*effect, *plugin, i);
            // With ui_height 0 a title still gets 17 rows but a control gets no area; with 40 and
            // both flags, two areas of 40 follow each other.
            if (def.ui_flags & PF_PUI_TOPIC)
                out.push_back({effect.get(), PF_ParamIndex(i), PF_EA_PARAM_TITLE, 0,
                               height > 0 ? height : kTitleHeight, PF_Err_NONE, name});
            if ((def.ui_flags & PF_PUI_CONTROL) && height > 0)
                out.push_back({effect.get(), PF_ParamIndex(i), PF_EA_CONTROL, 0, height, PF_Err_NONE, name});
        }
    }
    return out;
}

PF_Err ControlsPanel::draw() {
    areas_ = listAreas(layer_);
    headers_.clear();
    // The names' column holds the widest name whole.
    name_column_ = kMinNameColumn;
    // A name 130.2 wide gives 131 + 16 = 147; one of 104 or less leaves the minimum of 120.
    for (const ControlsArea& a : areas_)
        name_column_ = std::max(name_column_,
                                int(std::ceil(DrawbotCanvas::textRight(a.name, kNameSize))) + 2 * kNamePad);
    // The layout: each effect's header, then its areas 2 apart; effects 8 apart.
    long height = 0;
    // Areas of 17 and 40 in one effect get tops 20 and 39 and end at 79; the next effect's header
    // is then at 87 and its first area at 107.
    for (size_t i = 0; i < areas_.size(); ++i) {
        if (i == 0 || areas_[i].effect != areas_[i - 1].effect) {
            height += i > 0 ? kEffectGap : 0;
            headers_.push_back(
                {areas_[i].effect, effectName(*areas_[i].effect), int(std::min(height, long(kMaxHeight)))});
            height += kHeaderHeight;
        } else {
            height += kAreaGap;
        }
        areas_[i].top = int(std::min(height, long(kMaxHeight) + 1));
        areas_[i].left = name_column_;
        height += areas_[i].height;
        if (height > kMaxHeight)
            break;
    }
    too_tall_ = height > kMaxHeight;
    // Returning here leaves the earlier picture in place, though areas_ and headers_ already
    // describe the new list.
    if (too_tall_)
        return PF_Err_OUT_OF_MEMORY;
    // Without areas the height is 0, so one row is kept.
    canvas_ = std::make_unique<DrawbotCanvas>(name_column_ + width_, int(std::max(height, 1L)));
    canvas_->clear(kPanelGrey, kPanelGrey, kPanelGrey, 1);
    for (const ControlsHeader& header : headers_) {
        DrawbotCanvas strip(canvas_->width(), kHeaderHeight);
        strip.clear(kHeaderGrey, kHeaderGrey, kHeaderGrey, 1);
        canvas_->paste(strip, 0, header.top);
        canvas_->text(kNamePad, header.top + 14, header.name, kNameSize, kHeaderText, true);
    }
    for (const ControlsArea& a : areas_)
        canvas_->text(kNamePad, a.top + std::min(a.height, 13), a.name, kNameSize, kNameText);

    PF_Err first = PF_Err_NONE;
    // One context per effect, as the effect-controls window has; closed when the panel is drawn.
    std::vector<std::pair<EffectInstance*, std::unique_ptr<UiContext>>> contexts;
    for (ControlsArea& a : areas_) {
        if (contexts.empty() || contexts.back().first != a.effect) {
            contexts.emplace_back(a.effect, std::make_unique<UiContext>(host_, *a.effect, PF_Window_EFFECT,
                                                                        width_, a.height, a.index, a.area));
            a.err = contexts.back().second->open();
        }
        UiContext* ui = contexts.back().second.get();
        // The context was made for its effect's first area, so size and area are set again before
        // each draw event.
        ui->resize(width_, a.height);
        ui->setArea(a.index, a.area);
        const PF_Err err = ui->draw();
        // An error from open() stays on the effect's first area and outranks that of its draw.
        if (a.err == PF_Err_NONE)
            a.err = err;
        if (first == PF_Err_NONE)
            first = a.err;
        canvas_->paste(ui->canvas(), a.left, a.top);
    }
    // Contexts stay open until all areas are drawn; a close error belongs to no area and is
    // returned only when nothing failed before it.
    for (auto& [effect, ui] : contexts) {
        const PF_Err err = ui->close();
        if (first == PF_Err_NONE)
            first = err;
    }
    return first;
}

} // namespace host
