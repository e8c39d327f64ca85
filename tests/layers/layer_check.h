#pragma once

// Checks a source tree against its layer table (docs/architecture.md, section "Layers"): which library
// each source file belongs to, which files it includes, which libraries each CMake target links, and
// which libraries the build makes. Every fault is one line "file:line: what -> what (rows)".

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace layer_check {

struct Violation {
    std::string file; // relative to the checked root
    int line = 0;
    std::string text;
    std::string str() const { return file + ":" + std::to_string(line) + ": " + text; }
};

// A folder cell entry: a folder pattern and the sub-folders that belong to other rows.
struct FolderSpec {
    std::string path;
    std::vector<std::string> except;
};

// One table row. Names and folders may hold the wildcard <kind>.
struct Row {
    int line = 0;
    std::vector<std::string> libraries;
    std::vector<FolderSpec> folders;
    std::vector<std::string> may_link;
};

// A row with its wildcard bound: Quorvale_controls_<kind> with kind "emitter" is one unit.
struct Unit {
    int row = -1;
    std::string kind;
    bool operator<(const Unit& o) const { return row != o.row ? row < o.row : kind < o.kind; }
    bool operator==(const Unit& o) const { return row == o.row && kind == o.kind; }
};

struct Table {
    std::string file; // relative path of the Markdown file
    std::vector<Row> rows;
    // Files made at build time (found in the build folder): the section's line "Made at build time:"
    // names them; each belongs to the row of its folder.
    std::set<std::string> generated;
    std::vector<Violation> errors; // faults of the table itself

    // The unit of a library name, or nothing when no row names it.
    std::optional<Unit> library(const std::string& name) const;
    // The unit holding a file or folder (relative, '/'-separated); the most specific folder wins.
    std::optional<Unit> holder(const std::string& relative_path) const;
    // The units a unit may reach through "may link", itself included.
    std::set<Unit> reach(const Unit& from) const;
    // Every name (library or external target) a unit may link directly or through the units it reaches.
    std::set<std::string> reach_names(const Unit& from) const;
    // The unit's "may link" names with its kind bound.
    std::vector<std::string> may_link(const Unit& u) const;
    // "quorvale_nodes", or every library of the row joined by ", ".
    std::string label(const Unit& u) const;
};

Table parse_table(const std::filesystem::path& root, const std::string& relative = "docs/architecture.md");

// A CMake target that the tree's CMakeLists.txt files define or link.
struct Target {
    std::string name;
    std::string file; // where it is defined; empty when it is only linked
    int line = 0;
    bool defined = false;
    // Source files (relative to the root) the target compiles; folders when the sources are not spelled.
    std::vector<std::string> sources;
    struct Link {
        std::string name;
        std::string file;
        int line;
    };
    std::vector<Link> links;
};

// Every target of the CMakeLists.txt files outside tests, benchmarks, fuzz targets, docs and build folders.
std::map<std::string, Target> parse_cmake(const std::filesystem::path& root);

// Every name a target links, directly or through the project's targets it links.
std::set<std::string> link_closure(const std::map<std::string, Target>& targets, const std::string& from);

// The table's faults, then every include, link edge and library of the tree outside the table.
std::vector<Violation> check_tree(const std::filesystem::path& root);

// A "may link" name that is no library of the table: an imported target or a CMake variable.
bool is_external(const std::string& name);

// Include lines of a C or C++ source: (line, path, quoted) outside comments and string literals.
struct Include {
    int line;
    std::string path;
    bool quoted;
};
std::vector<Include> scan_includes(const std::string& text);

// Calls of members named in `names` (".name(" or "->name(") outside comments and literals.
struct MemberCall {
    int line;
    std::string name;
};
std::vector<MemberCall> scan_member_calls(const std::string& text, const std::set<std::string>& names);

} // namespace layer_check
