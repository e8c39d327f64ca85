// Text layers drawn with Cairo over a FreeType face of the text font: the outlines are filled into
// a coverage mask at the layer's resolution, then written in the layer's colour.
#include "host/src/text_layer.h"

#include "host/src/model.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace host {
namespace {

// Where the font package (fonts-dejavu-core) puts the face, on Debian first.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

// Largest size the face is asked for; larger text is scaled up from it.
constexpr double kMaxEm = 1024;

// The face, opened once for the process and kept: Cairo's font caches may hold it after any host.
struct TextFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairo = nullptr;
    std::string error;
};

const TextFace& textFace() {
    static const TextFace face = [] {
        TextFace f;
        const std::string& path = textFontPath();
        if (path.empty()) {
            f.error = "no font for text layers: none of the font files of scripts/setup.sh is installed";
            return f;
        }
        if (FT_Init_FreeType(&f.library)) {
            f.error = "no font for text layers: the font engine did not start";
            return f;
        }
        if (FT_New_Face(f.library, path.c_str(), 0, &f.face)) {
            f.face = nullptr;
            f.error = "no font for text layers: " + path + " is not a readable font";
            return f;
        }
        f.cairo = cairo_ft_font_face_create_for_ft_face(f.face, 0);
        if (cairo_font_face_status(f.cairo) != CAIRO_STATUS_SUCCESS) {
            f.error = "no font for text layers: " + path + " cannot be drawn";
            f.cairo = nullptr;
        }
        return f;
    }();
    return face;
}

// The text as UTF-8 that Cairo takes (it refuses a whole line otherwise): each byte that starts no
// well-formed sequence becomes U+FFFD, and so does each noncharacter (U+FDD0 to U+FDEF and the last
// two code points of every plane), which Cairo refuses as it refuses bad UTF-8.
std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k)
            ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {
            // No overlong forms, surrogates or code points beyond U+10FFFF.
            uint32_t cp = c & (0xFF >> (len + 1));
            for (size_t k = 1; k < len; ++k)
                cp = cp << 6 | (p[i + k] & 0x3F);
            const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
            if (ok && ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE)) {
                out += "\xEF\xBF\xBD"; // the whole sequence: one mark
                i += len;
                continue;
            }
        }
        if (ok && c == 0)
            ok = false; // a NUL would end the line early
        if (!ok) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(s, i, len);
        i += len;
    }
    return out;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : validUtf8(text)) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// Appends to cr's path the glyph outlines of the text as a text layer shows it: laid out in units of
// the face at `em` pixels (the font engine refuses sizes past 65535), unhinted so every size lays out
// alike, each line centred across the layer and the block of lines in its height; only the lines and
// glyphs that can touch the layer. Returns the scale from those units to layer pixels.
double layOutText(cairo_t* cr, const TextFace& face, const Layer& layer, const std::string& text) {
    const Item* frame = layer.comp ? layer.comp->item : nullptr;
    const int layer_w = frame ? frame->width : 0, layer_h = frame ? frame->height : 0;
    const double em = std::min(layer.text_size, kMaxEm), k = layer.text_size / em;
    cairo_set_font_face(cr, face.cairo);
    cairo_set_font_size(cr, em);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double width = layer_w / k, height = layer_h / k; // the layer in units of the face
    const std::vector<std::string> lines = linesOf(text);
    const double block = fe.height * double(lines.size() - 1) + fe.ascent + fe.descent;
    const double top = (height - block) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double baseline = top + fe.ascent + fe.height * double(i);
        if (lines[i].empty() || baseline + fe.descent < 0 || baseline - fe.ascent > height)
            continue; // nothing of it falls on the layer
        cairo_text_extents_t te;
        cairo_text_extents(cr, lines[i].c_str(), &te);
        // Only the glyphs that can touch the layer: a line far wider than it costs no outlines
        // beyond it.
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), (width - te.x_advance) / 2, baseline,
                                             lines[i].data(), int(lines[i].size()), &glyphs, &count, nullptr,
                                             nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
            continue;
        std::vector<cairo_glyph_t> shown;
        for (int g = 0; g < count; ++g)
            if (glyphs[g].x > -2 * em && glyphs[g].x < width + em)
                shown.push_back(glyphs[g]);
        cairo_glyph_free(glyphs);
        cairo_glyph_path(cr, shown.data(), int(shown.size()));
    }
    return k;
}

} // namespace

const std::string& textFontPath() {
    static const std::string path = [] {
        std::error_code ec;
        for (const char* f : kFontFiles)
            if (std::filesystem::is_regular_file(f, ec))
                return std::string(f);
        return std::string();
    }();
    return path;
}

void renderTextLayer(Renderer& renderer, const Layer& layer, double layer_time, int depth, Downsample ds,
                     Image& out) {
    const Item* frame = layer.comp ? layer.comp->item : nullptr;
    const int layer_w = frame ? frame->width : 0, layer_h = frame ? frame->height : 0;
    const int w = downsampled(layer_w, ds.x), h = downsampled(layer_h, ds.y);
    renderer.allocate(out, w, h, depth); // transparent
    const std::array<double, 4>& colour = layer.text_colour;
    const std::string& text = textAt(layer, layer_time);
    if (w == 0 || h == 0 || text.empty() || !(layer.text_size > 0) || !(colour[0] > 0))
        return;
    const TextFace& face = textFace();
    if (!face.cairo)
        throw RenderRefusal(face.error, PF_Err_INTERNAL_STRUCT_DAMAGED);

    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    if (stride <= 0)
        throw RenderMemoryError("a " + std::to_string(w) + " x " + std::to_string(h) +
                                " text mask is impossible");
    const uint64_t mask_bytes = uint64_t(stride) * uint64_t(h);
    std::shared_ptr<const void> charge =
        renderer.charge(mask_bytes, "a " + std::to_string(w) + " x " + std::to_string(h) + " text mask");
    std::vector<uint8_t> mask(size_t(mask_bytes), 0);

    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8, w, h, stride);
    cairo_t* cr = cairo_create(surface);
    const double k = layOutText(cr, face, layer, text);
    // The outlines to the render's pixels.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    const double sx = k / ds.x, sy = k / ds.y;
    for (int i = 0; path->status == CAIRO_STATUS_SUCCESS && i < path->num_data;
         i += path->data[i].header.length) {
        const cairo_path_data_t* p = &path->data[i];
        switch (p->header.type) {
        case CAIRO_PATH_MOVE_TO:
            cairo_move_to(cr, p[1].point.x * sx, p[1].point.y * sy);
            break;
        case CAIRO_PATH_LINE_TO:
            cairo_line_to(cr, p[1].point.x * sx, p[1].point.y * sy);
            break;
        case CAIRO_PATH_CURVE_TO:
            cairo_curve_to(cr, p[1].point.x * sx, p[1].point.y * sy, p[2].point.x * sx, p[2].point.y * sy,
                           p[3].point.x * sx, p[3].point.y * sy);
            break;
        case CAIRO_PATH_CLOSE_PATH:
            cairo_close_path(cr);
            break;
        }
    }
    cairo_path_destroy(path);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw std::bad_alloc();
    if (status != CAIRO_STATUS_SUCCESS)
        throw RenderRefusal(std::string("text layer \"") + layer.name +
                                "\" cannot be drawn: " + cairo_status_to_string(status),
                            PF_Err_INTERNAL_STRUCT_DAMAGED);

    // Coverage into the layer's pixels, straight alpha.
    float px[4] = {0, float(colour[1]), float(colour[2]), float(colour[3])};
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = mask.data() + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            if (!row[x])
                continue;
            px[0] = float(colour[0]) * float(row[x]) / 255.f;
            out.set(x, y, px);
        }
    }
}

bool textLayerOutlines(const Layer& layer, const std::string& text, std::vector<Outline>& out,
                       std::string* error) {
    out.clear();
    if (text.empty() || !(layer.text_size > 0))
        return true;
    const TextFace& face = textFace();
    if (!face.cairo) {
        if (error)
            *error = face.error;
        return false;
    }
    // Paths are not clipped to the surface: one pixel is enough to lay them out.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    const double k = layOutText(cr, face, layer, text);
    cairo_path_t* path = cairo_copy_path(cr);
    bool ok = path->status == CAIRO_STATUS_SUCCESS;
    Outline current;
    double move_x = 0, move_y = 0;
    auto finish = [&] {
        std::vector<MaskVertex>& v = current.vertices;
        // The closing line or curve ends where the contour began: its in-tangent goes to the first vertex.
        if (v.size() > 1 && v.back().x == v.front().x && v.back().y == v.front().y) {
            v.front().in_x = v.back().in_x;
            v.front().in_y = v.back().in_y;
            v.pop_back();
        }
        if (v.size() > 1)
            out.push_back(current);
        v.clear();
    };
    auto start = [&] {
        if (current.vertices.empty())
            current.vertices.push_back(MaskVertex{move_x, move_y, 0, 0, 0, 0});
    };
    for (int i = 0; ok && i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* p = &path->data[i];
        switch (p->header.type) {
        case CAIRO_PATH_MOVE_TO:
            finish();
            move_x = p[1].point.x * k;
            move_y = p[1].point.y * k;
            break;
        case CAIRO_PATH_LINE_TO:
            start();
            current.vertices.push_back(MaskVertex{p[1].point.x * k, p[1].point.y * k, 0, 0, 0, 0});
            break;
        case CAIRO_PATH_CURVE_TO: {
            start();
            MaskVertex& from = current.vertices.back();
            from.out_x = p[1].point.x * k - from.x;
            from.out_y = p[1].point.y * k - from.y;
            const double x = p[3].point.x * k, y = p[3].point.y * k;
            current.vertices.push_back(MaskVertex{x, y, p[2].point.x * k - x, p[2].point.y * k - y, 0, 0});
            break;
        }
        case CAIRO_PATH_CLOSE_PATH:
            finish();
            break;
        }
    }
    finish();
    cairo_path_destroy(path);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!ok || status != CAIRO_STATUS_SUCCESS) {
        out.clear();
        if (error)
            *error = std::string("text layer \"") + layer.name +
                     "\" has no outlines: " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace host
