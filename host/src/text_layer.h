// Text layers: the font they are drawn with and their picture.
#pragma once

#include "host/src/renderer.h"

#include <string>
#include <vector>

namespace host {

struct Layer;
struct Outline;

// The font file text layers are drawn with, the one place it is looked up: anything that needs the
// same face (glyph outlines) reads this path. Empty when none of the places the setup script's
// font package installs it to holds it.
const std::string& textFontPath();

// A text layer's picture at the downsample and the layer's own time: its composition's size,
// transparent, the text keyed for that time drawn in its colour at its size (pixels of the layer per
// em) with the text font. Lines break at '\n'; each
// line is centred across the layer and the block of lines in its height. Throws RenderRefusal when
// the font cannot be read, RenderMemoryError when the budget has no room.
void renderTextLayer(Renderer& renderer, const Layer& layer, double layer_time, int depth,
                     Downsample downsample, Image& out);

// The glyph outlines of `text` laid out as the layer shows it, in layer pixels: one closed outline per
// contour (a glyph's inner contours are outlines of their own), in the font's contour order. False
// (and no outlines) when the font cannot be read.
bool textLayerOutlines(const Layer& layer, const std::string& text, std::vector<Outline>& out,
                       std::string* error = nullptr);

} // namespace host
