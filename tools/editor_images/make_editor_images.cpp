// Draws the editor's image set: simple icons, buttons and node backgrounds, written as PNG files into
// the folder given on the command line (which must exist).
#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

// A stable colour per name.
Rgb tint(const std::string& name) {
    unsigned h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    double hue = (h % 360) / 60.0;
    double x = 1 - std::fabs(std::fmod(hue, 2.0) - 1);
    Rgb base[] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
    Rgb c = base[int(hue) % 6];
    return {0.25 + 0.5 * c.r, 0.25 + 0.5 * c.g, 0.25 + 0.5 * c.b};
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void label(cairo_t* cr, const std::string& text, double w, double h, double size) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, (w - e.width) / 2 - e.x_bearing, (h - e.height) / 2 - e.y_bearing);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_show_text(cr, text.c_str());
}

// Two letters from the name's words ("black_hole_icon" -> "BH").
std::string initials(const std::string& stem) {
    std::string out;
    bool start = true;
    for (size_t i = 0; i < stem.size(); ++i) {
        if (stem[i] == '_') {
            start = true;
            continue;
        }
        const bool word = stem.compare(i, 4, "icon") != 0 && stem.compare(i, 4, "node") != 0;
        if (start && word && out.size() < 2)
            out += char(std::toupper(static_cast<unsigned char>(stem[i])));
        start = false;
    }
    return out.empty() ? std::string(1, char(std::toupper(static_cast<unsigned char>(stem[0])))) : out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The icons of the node kinds. The node buttons and the node boxes draw them over their whole
// 100 x 27 face, so they are made that size: the glyph at the left, the rest clear.
bool nodeIcon(const std::string& stem) {
    return endsWith(stem, "_icon") && stem.find("_on_") == std::string::npos &&
           stem.find("_off_") == std::string::npos && stem.rfind("lock_", 0) != 0 && stem != "locate_icon" &&
           stem != "node_presets_icon";
}
constexpr int kFaceWidth = 100, kFaceHeight = 27;
// The glyph: the node button's clickable part, less a small border.
constexpr int kGlyphLeft = 4, kGlyphTop = 1, kGlyphSide = 24;
// The node button's face: as wide as the button's clickable part; what lies right of it is clear,
// so the bar of buttons covers no more than its own width.
constexpr int kButtonFaceWidth = 32;

bool draw(const std::string& folder, const std::string& file) {
    const std::string stem = file.substr(0, file.size() - 4);
    const bool dot = stem.rfind("dot", 0) == 0;
    const bool background = stem.rfind("bg_node", 0) == 0 || stem == "bg_physics" || stem == "node";
    const bool button = stem.rfind("button_base", 0) == 0 || stem.rfind("presets_button", 0) == 0;
    const bool icon = nodeIcon(stem);
    const bool buttonFace = stem == "bg_icon";
    int w = 24, h = 24;
    if (dot)
        w = h = stem == "dotbig" ? 16 : 12;
    else if (background)
        w = 150, h = 50;
    else if (button)
        w = stem.rfind("presets", 0) == 0 ? 120 : 66, h = stem.rfind("presets", 0) == 0 ? 24 : 18;
    else if (icon || buttonFace)
        w = kFaceWidth, h = kFaceHeight;

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    Rgb c = tint(stem);
    const bool off = stem.find("_off") != std::string::npos || stem == "lock_icon_open";
    const bool on = stem.find("_on") != std::string::npos || stem == "lock_icon_lock";
    if (dot) {
        Rgb dc = stem == "dot_red"     ? Rgb{0.9, 0.2, 0.2}
                 : stem == "dot_green" ? Rgb{0.2, 0.85, 0.3}
                 : stem == "dot_blue"  ? Rgb{0.25, 0.45, 0.95}
                 : stem == "dot_alpha" ? Rgb{0.8, 0.8, 0.8}
                 : stem == "dot_mask"  ? Rgb{0.55, 0.55, 0.55}
                                       : Rgb{0.95, 0.75, 0.2};
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 1, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, dc.r, dc.g, dc.b);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else if (background) {
        roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.32 * c.r + 0.1, 0.32 * c.g + 0.1, 0.32 * c.b + 0.1);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.16, 0.16, 0.18);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else if (buttonFace) {
        roundedRect(cr, 0.5, 0.5, kButtonFaceWidth - 1, h - 1, 4);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.22);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else {
        double k = off ? 0.45 : 1.0;
        // A node icon's glyph sits at the left of its face, where the text drawn beside it does not
        // reach; other images are the glyph.
        const double x = icon ? kGlyphLeft : 0, y = icon ? kGlyphTop : 0;
        const double gw = icon ? kGlyphSide : w, gh = icon ? kGlyphSide : h;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        roundedRect(cr, 0.5, 0.5, gw - 1, gh - 1, button ? 4 : 5);
        cairo_set_source_rgb(cr, c.r * k, c.g * k, c.b * k);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, on ? 1 : 0, on ? 1 : 0, on ? 1 : 0, on ? 0.9 : 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (!button)
            label(cr, initials(stem), gw, gh, gh * 0.45);
        else if (stem == "presets_button_main_effect_image")
            label(cr, "Browse Presets", gw, gh, 12); // drawn alone: the button carries its caption
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_status_t st = cairo_surface_write_to_png(s, (folder + "/" + file).c_str());
    cairo_surface_destroy(s);
    return st == CAIRO_STATUS_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_editor_images FOLDER FILE.png...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i)
        if (!draw(argv[1], argv[i])) {
            std::fprintf(stderr, "make_editor_images: cannot write %s/%s\n", argv[1], argv[i]);
            return 1;
        }
    return 0;
}
