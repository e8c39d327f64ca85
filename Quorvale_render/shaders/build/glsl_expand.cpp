/*
 * Expands import lines by plain text pasting, without parsing GLSL. expand walks the stage source
 * line by line and hands imports to an expander, which recurses through the modules and appends to
 * one shared output string. The expander lives for one expand call, so what counts as already
 * pasted is tracked per stage source.
 */
#include "Quorvale_render/shaders/build/glsl_expand.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace glsl_build {

namespace {

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The lines of a text, each with its newline (the last one without, when the text has none).
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // npos is tested before adding 1, since npos + 1 wraps to 0 and the loop would never end.
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

class expander {
public:
    explicit expander(const module_lookup& modules) : _modules(modules) {}

    void paste(std::string_view name, std::string& out, std::string_view importer) {
        const std::optional<module_text> module = _modules(name);
        if (!module)
            throw std::runtime_error("unknown GLSL module \"" + std::string(name) + "\" imported by " +
                                     std::string(importer));
        // Keyed by the canonical name, not the requested one, so an alias cannot paste a module
        // twice.
        if (_pasted.count(module->name))
            return;
        // _open holds the modules on the current recursion path. If a imports b and b imports a,
        // the second insert of a fails and the cycle is reported instead of recursing forever.
        if (!_open.insert(module->name).second)
            throw std::runtime_error("GLSL import cycle through \"" + module->name + "\"");
        const std::vector<std::string_view> lines = lines_of(module->text);
        // Imports are pasted in a first sweep, so they land above the module's own text even when
        // the import line stands in its middle.
        for (std::string_view line : lines)
            if (const auto imported = import_name(line))
                paste(*imported, out, "\"" + module->name + "\"");
        for (std::string_view line : lines)
            if (!import_name(line))
                out += line;
        // A module without a final newline would otherwise run into the next pasted line.
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        _open.erase(module->name);
        _pasted.insert(module->name);
    }

private:
    // Held by reference, so the lookup must outlive the expander.
    const module_lookup& _modules;
    std::set<std::string> _pasted;
    std::set<std::string> _open;
};

} // namespace

std::optional<std::string_view> import_name(std::string_view line) {
    constexpr std::string_view marker = "// @import ";
    const std::string_view t = trim(line);
    if (t.substr(0, marker.size()) != marker)
        return std::nullopt;
    // Everything after the marker counts as the name, so a trailing remark on the line would
    // become part of it.
    const std::string_view name = trim(t.substr(marker.size()));
    if (name.empty())
        return std::nullopt;
    return name;
}

bool is_stage_source(std::string_view text) {
    for (std::string_view line : lines_of(text)) {
        const std::string_view t = trim(line);
        if (t.empty())
            continue;
        // The first non-blank line decides, so a comment above #version makes the text a module.
        return t.substr(0, 8) == "#version";
    }
    return false;
}

std::string expand(std::string_view source, const module_lookup& modules) {
    expander e(modules);
    std::string out;
    for (std::string_view line : lines_of(source)) {
        if (const auto name = import_name(line))
            e.paste(*name, out, "the stage source");
        else
            out += line;
    }
    return out;
}

} // namespace glsl_build
