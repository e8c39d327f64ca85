#pragma once

class GRBaseUIElement;

// Draws the visible children of `element` in order. The count is read again after each child: a
// child may add elements while it draws.
void GR_DrawVisibleChildren(GRBaseUIElement* element);

// The body of a custom-UI panel: `panel` and its subtree moved so that its top-left corner lies on
// the event area's, then its visible children drawn. Nothing without an event.
void GR_DrawPanelAtEventOrigin(GRBaseUIElement* panel);
