// Build step: turns the .glsl files below a root folder into the GLSL catalogue, a header and a
// source of C++ character arrays named by catalogue path (core/math.glsl is gypsum::glsl::core::math,
// mirrored as gl_prog::glsl::core::math except for the deferred sources). Stage sources are stored
// expanded; modules as written.
//
// glsl_catalogue <root> <header out> <source out> [--alias <name>=<target>]... <file.glsl>...

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quorvale_render/shaders/build/glsl_expand.h"

namespace {

namespace fs = std::filesystem;

struct entry {
    std::string path;                    // catalogue path, "core::math"
    std::vector<std::string> namespaces; // "core"
    std::string name;                    // "math"
    std::string text;                    // as stored
    bool module = true;
};

bool is_identifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find("::", start);
        parts.push_back(path.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    for (const std::string& p : parts)
        if (!is_identifier(p))
            throw std::runtime_error("catalogue path \"" + path + "\" is not made of C++ identifiers");
    return parts;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string namespace_of(const std::string& root, const std::vector<std::string>& inner) {
    std::string ns = root;
    for (const std::string& n : inner)
        ns += "::" + n;
    return ns;
}

std::string qualified(const std::vector<std::string>& inner, const std::string& name) {
    std::string q;
    for (const std::string& n : inner)
        q += n + "::";
    return q + name;
}

// The deferred sources exist only in gypsum::glsl.
bool mirrored(const std::vector<std::string>& inner) {
    return inner.empty() || inner.front() != "deferred";
}

void write_file(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
}

int run(int argc, char** argv) {
    if (argc < 4)
        throw std::runtime_error(
            "usage: glsl_catalogue <root> <header> <source> [--alias name=target]... files...");
    const fs::path root = fs::path(argv[1]);
    const fs::path header = argv[2];
    const fs::path source = argv[3];

    std::map<std::string, entry> entries;
    std::map<std::string, std::string> aliases;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--alias" && i + 1 < argc) {
            const std::string a = argv[++i];
            const auto eq = a.find('=');
            if (eq == std::string::npos)
                throw std::runtime_error("bad alias \"" + a + "\"");
            split_path(a.substr(0, eq));
            aliases[a.substr(0, eq)] = a.substr(eq + 1);
            continue;
        }
        const fs::path file = arg;
        fs::path rel = fs::relative(file, root);
        if (rel.extension() != ".glsl")
            throw std::runtime_error(arg + " is not a .glsl file");
        rel.replace_extension();
        std::string path;
        for (const auto& part : rel) {
            if (!path.empty())
                path += "::";
            path += part.string();
        }
        std::vector<std::string> parts = split_path(path);
        entry e;
        e.path = path;
        e.name = parts.back();
        parts.pop_back();
        e.namespaces = parts;
        e.text = read_file(file);
        e.module = !glsl_build::is_stage_source(e.text);
        entries[path] = std::move(e);
    }
    for (const auto& [alias, target] : aliases) {
        if (!entries.count(target))
            throw std::runtime_error("alias " + alias + " names an unknown entry " + target);
        if (entries.count(alias))
            throw std::runtime_error("alias " + alias + " is also a file");
    }

    const glsl_build::module_lookup lookup =
        [&](std::string_view name) -> std::optional<glsl_build::module_text> {
        std::string key(name);
        if (const auto a = aliases.find(key); a != aliases.end())
            key = a->second;
        const auto it = entries.find(key);
        if (it == entries.end())
            return std::nullopt;
        if (!it->second.module)
            throw std::runtime_error("\"" + key + "\" is a stage source, not a module");
        return glsl_build::module_text{key, it->second.text};
    };
    for (auto& [path, e] : entries) {
        if (e.module)
            continue;
        try {
            e.text = glsl_build::expand(e.text, lookup);
        } catch (const std::exception& ex) {
            throw std::runtime_error(path + ": " + ex.what());
        }
    }

    std::ostringstream h;
    h << "// Generated by the GLSL catalogue build step from Quorvale_render/shaders/glsl; do not edit.\n"
         "#pragma once\n\n#include <span>\n#include <string_view>\n\n"
         "namespace gypsum::glsl {\n\n"
         "// One catalogue entry: a module (shared definitions) or an expanded stage source.\n"
         "struct entry {\n    std::string_view path;\n    const char* text;\n    bool module;\n};\n\n"
         "// Every entry, aliases included.\nstd::span<const entry> catalogue();\n"
         "// The text of the entry with this catalogue path (\"core::math\"), null when there is none.\n"
         "const char* find(std::string_view path);\n\n} // namespace gypsum::glsl\n\n";
    for (const auto& [path, e] : entries)
        h << "namespace " << namespace_of("gypsum::glsl", e.namespaces) << " {\nextern const char " << e.name
          << "[];\n}\n";
    for (const auto& [alias, target] : aliases) {
        std::vector<std::string> parts = split_path(alias);
        const std::string name = parts.back();
        parts.pop_back();
        h << "namespace " << namespace_of("gypsum::glsl", parts) << " {\ninline constexpr const char* "
          << name << " = gypsum::glsl::" << target << ";\n}\n";
    }
    h << "\n";
    for (const auto& [path, e] : entries)
        if (mirrored(e.namespaces))
            h << "namespace " << namespace_of("gl_prog::glsl", e.namespaces)
              << " {\nusing gypsum::glsl::" << qualified(e.namespaces, e.name) << ";\n}\n";
    for (const auto& [alias, target] : aliases) {
        std::vector<std::string> parts = split_path(alias);
        parts.pop_back();
        h << "namespace " << namespace_of("gl_prog::glsl", parts) << " {\nusing gypsum::glsl::" << alias
          << ";\n}\n";
    }

    std::ostringstream s;
    s << "// Generated by the GLSL catalogue build step from Quorvale_render/shaders/glsl; do not edit.\n"
         "#include \""
      << "Quorvale_render/shaders/catalogue.h"
      << "\"\n\n";
    for (const auto& [path, e] : entries) {
        if (e.text.find(")glsl\"") != std::string::npos)
            throw std::runtime_error(path + " contains the text )glsl\"");
        s << "namespace " << namespace_of("gypsum::glsl", e.namespaces) << " {\nconst char " << e.name
          << "[] = R\"glsl(" << e.text << ")glsl\";\n}\n\n";
    }
    s << "namespace gypsum::glsl {\n\nnamespace {\n\nconst entry entries[] = {\n";
    for (const auto& [path, e] : entries)
        s << "    {\"" << path << "\", " << path << ", " << (e.module ? "true" : "false") << "},\n";
    for (const auto& [alias, target] : aliases)
        s << "    {\"" << alias << "\", " << target << ", true},\n";
    s << "};\n\n} // namespace\n\n"
         "std::span<const entry> catalogue() {\n    return entries;\n}\n\n"
         "const char* find(std::string_view path) {\n    for (const entry& e : entries)\n"
         "        if (e.path == path)\n            return e.text;\n    return nullptr;\n}\n\n"
         "} // namespace gypsum::glsl\n";

    fs::create_directories(header.parent_path());
    fs::create_directories(source.parent_path());
    write_file(header, h.str());
    write_file(source, s.str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "glsl_catalogue: " << e.what() << "\n";
        return 1;
    }
}
