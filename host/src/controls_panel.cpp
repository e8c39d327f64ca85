// The layer's effect-controls panel: its custom-UI areas drawn one under the other.
#include "host/src/controls_panel.h"

#include "host/src/host.h"
#include "host/src/ui_context.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

constexpr float kPanelGrey = 0.16f;

} // namespace

ControlsPanel::ControlsPanel(Host& host, Layer& layer, int width)
    : host_(host), layer_(layer), width_(std::max(width, 1)), canvas_(std::make_unique<DrawbotCanvas>(width_, 1)) {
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
        const size_t count = std::min(plugin->params.size(), effect->streams.size());
        for (size_t i = 1; i < count; ++i) {
            const PF_ParamDef& def = plugin->params[i].def;
            if ((def.ui_flags & (PF_PUI_INVISIBLE | PF_PUI_NO_ECW_UI)) ||
                (effect->streams[i].dyn_flags & AEGP_DynStreamFlag_HIDDEN))
                continue;
            const int height = def.ui_height > 0 ? def.ui_height : 0;
            if (def.ui_flags & PF_PUI_TOPIC)
                out.push_back({effect.get(), PF_ParamIndex(i), PF_EA_PARAM_TITLE, 0, height > 0 ? height : kTitleHeight});
            if ((def.ui_flags & PF_PUI_CONTROL) && height > 0)
                out.push_back({effect.get(), PF_ParamIndex(i), PF_EA_CONTROL, 0, height});
        }
    }
    return out;
}

PF_Err ControlsPanel::draw() {
    areas_ = listAreas(layer_);
    // The layout: areas of one effect 2 apart, effects 8 apart.
    long height = 0;
    for (size_t i = 0; i < areas_.size(); ++i) {
        if (i > 0)
            height += areas_[i].effect == areas_[i - 1].effect ? kAreaGap : kEffectGap;
        areas_[i].top = int(std::min(height, long(kMaxHeight) + 1));
        height += areas_[i].height;
        if (height > kMaxHeight)
            break;
    }
    too_tall_ = height > kMaxHeight;
    if (too_tall_)
        return PF_Err_OUT_OF_MEMORY;
    canvas_ = std::make_unique<DrawbotCanvas>(width_, int(std::max(height, 1L)));
    canvas_->clear(kPanelGrey, kPanelGrey, kPanelGrey, 1);

    PF_Err first = PF_Err_NONE;
    // One context per effect, as the effect-controls window has; closed when the panel is drawn.
    std::vector<std::pair<EffectInstance*, std::unique_ptr<UiContext>>> contexts;
    for (ControlsArea& a : areas_) {
        if (contexts.empty() || contexts.back().first != a.effect) {
            contexts.emplace_back(a.effect, std::make_unique<UiContext>(host_, *a.effect, PF_Window_EFFECT, width_,
                                                                        a.height, a.index, a.area));
            a.err = contexts.back().second->open();
        }
        UiContext* ui = contexts.back().second.get();
        ui->resize(width_, a.height);
        ui->setArea(a.index, a.area);
        const PF_Err err = ui->draw();
        if (a.err == PF_Err_NONE)
            a.err = err;
        if (first == PF_Err_NONE)
            first = a.err;
        canvas_->paste(ui->canvas(), 0, a.top);
    }
    for (auto& [effect, ui] : contexts) {
        const PF_Err err = ui->close();
        if (first == PF_Err_NONE)
            first = err;
    }
    return first;
}

} // namespace host
