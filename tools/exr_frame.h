// Float frames as OpenEXR files: 32-bit float R, G, B and A channels, colour premultiplied by alpha as
// the format expects, ZIP-compressed scan lines. Values above 1 (glows, additive cores) are kept.
#pragma once

#include <string>

namespace host {
struct Image;
}

namespace quorvale_cli {

// Writes a 32-bit (float ARGB, straight colour) image to `path` through a temporary file renamed into
// place. False with `error` naming the file when it cannot be written or the image is not float.
bool writeExr(const std::string& path, const host::Image& image, std::string* error);

} // namespace quorvale_cli
