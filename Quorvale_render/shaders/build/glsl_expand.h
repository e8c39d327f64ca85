#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Composition of GLSL stage sources from modules: a line "// @import <name>" pastes the named
// module in its place, preceded by the modules it imports itself (depth first, in the order of its
// import lines); a module already pasted into the source adds nothing.

namespace glsl_build {

// A module as the lookup finds it: its canonical name (aliases resolve to one name, so a module
// is pasted once whatever it is imported as) and its text.
struct module_text {
    std::string name;
    std::string_view text;
};

// Finds a module by the name an import line gives; empty when there is none.
using module_lookup = std::function<std::optional<module_text>(std::string_view name)>;

// The module name of an import line, or nothing for any other line.
std::optional<std::string_view> import_name(std::string_view line);

// True when the text is a stage source: its first non-blank line is a "#version" line.
bool is_stage_source(std::string_view text);

// The source with every import expanded. Throws std::runtime_error naming an unknown module or an
// import cycle.
std::string expand(std::string_view source, const module_lookup& modules);

} // namespace glsl_build
