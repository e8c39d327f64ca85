#include "framework/ui/GR_PanelDrawing.h"

#include "framework/ui/GRBaseUIElement.h"
#include "framework/ui_drawing/UIeventData.h"

void GR_DrawVisibleChildren(GRBaseUIElement* element) {
    for (std::size_t i = 0; i < element->children.size(); ++i)
        if (auto* child = dynamic_cast<GRBaseUIElement*>(element->children[i]);
            child != nullptr && child->visible)
            child->Draw();
}

void GR_DrawPanelAtEventOrigin(GRBaseUIElement* panel) {
    const UIeventData* event = panel->GetEventDataUIp();
    if (event == nullptr)
        return;
    panel->MoveTo(event->currentBounds.left, event->currentBounds.top);
    GR_DrawVisibleChildren(panel);
}
