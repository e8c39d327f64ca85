/*
 * Compares a source tree with a table of layers written in a text document and returns the
 * mismatches, each with a file, a line and a message. parse_table must succeed first: its rows
 * become the reference, and a Unit (row number plus the text bound to the wildcard) then stands
 * for one concrete layer. check_tree asks holder() which unit owns a path, library() which unit a
 * target name belongs to, reach() what an include may touch and may_link() what a target may link.
 * Includes come from walk_code and targets from parse_cmake, which scan text without evaluating
 * conditions, so both branches of an #if or a CMake if() count.
 */
#include "tests/layers/layer_check.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layer_check {

namespace {

// Placeholder used in the library and folder patterns of the table. It contains characters that
// is_ident_char rejects, so the placeholder itself never matches as a bound value; a real
// identifier has to be put in first.
const std::string kWildcard = "<kind>";

// A file that cannot be opened yields an empty string, not an error. For the table this surfaces
// later as a "no table" entry. Binary mode keeps carriage returns, which the callers strip through
// trim or a regex.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The casts matter here and in the other character tests: isspace and its relatives are undefined
// for negative values, which a plain char can hold for non-ASCII bytes.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Keeps empty pieces and returns at least one element, so "a//b" gives "a", "", "b" and an empty
// input gives one empty string. Callers may therefore read element 0 without a check.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? sep : "") + parts[i];
    return out;
}

// Replaces the first wildcard only, in line with match_one, which also looks at just the first.
// With kind "abc", "plug_<kind>" becomes "plug_abc"; a pattern without a wildcard comes back
// unchanged.
std::string bind_kind(std::string pattern, const std::string& kind) {
    const size_t at = pattern.find(kWildcard);
    if (at != std::string::npos)
        pattern.replace(at, kWildcard.size(), kind);
    return pattern;
}

bool is_ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Matches one name (or folder segment) against a pattern; the wildcard stands for a non-empty identifier.
// `kind` holds the binding so far (empty when none) and receives the new one.
bool match_one(const std::string& pattern, const std::string& name, std::string& kind) {
    const size_t at = pattern.find(kWildcard);
    if (at == std::string::npos)
        return pattern == name;
    const std::string head = pattern.substr(0, at), tail = pattern.substr(at + kWildcard.size());
    // The strict size test comes first: it guarantees a non-empty middle, stops head and tail from
    // sharing characters, and keeps the subtraction below from wrapping. For "lib_<kind>_x" the
    // name needs more than 4 + 2 characters, so "lib_abc_x" passes and leaves "abc".
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string middle = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (!std::all_of(middle.begin(), middle.end(), is_ident_char))
        return false;
    // A value bound earlier has to repeat exactly, so a wildcard used in two folder segments must
    // stand for the same text in both.
    if (!kind.empty() && kind != middle)
        return false;
    kind = middle;
    return true;
}

// Segments of a folder pattern that prefix the path; the number of segments matched, or -1.
int match_folder(const std::string& pattern, const std::vector<std::string>& path, std::string& kind) {
    const std::vector<std::string> segs = split(pattern, '/');
    // A pattern deeper than the path cannot prefix it. The path may be longer, which is how a
    // folder pattern covers the files at any depth below it.
    if (segs.size() > path.size())
        return -1;
    // Bindings are gathered in a copy and handed back only after the last segment matched, so a
    // failure halfway leaves the caller's value untouched.
    std::string k = kind;
    for (size_t i = 0; i < segs.size(); ++i)
        if (!match_one(segs[i], path[i], k))
            return -1;
    kind = k;
    return static_cast<int>(segs.size());
}

// Backticked names of a table cell, in order; a "(but `a`, `b`)" clause after a name goes to `except`.
std::vector<FolderSpec> parse_cell(const std::string& cell) {
    std::vector<FolderSpec> out;
    int depth = 0;
    bool in_but = false;
    for (size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c == '(') {
            ++depth;
            // Looks ahead just past the bracket: only a bracket that opens with "but" collects
            // exceptions, and names in other brackets are ignored. So "`a` (but `a/b`), `c` (see
            // `d`)" gives a with the exception a/b, then c with none.
            in_but = trim(cell.substr(i + 1)).rfind("but", 0) == 0;
        } else if (c == ')') {
            depth = std::max(0, depth - 1);
            in_but = false;
        } else if (c == '`') {
            const size_t end = cell.find('`', i + 1);
            if (end == std::string::npos)
                break;
            const std::string name = cell.substr(i + 1, end - i - 1);
            if (depth > 0 && in_but && !out.empty())
                out.back().except.push_back(name);
            else if (depth == 0)
                out.push_back({name, {}});
            // Jumps to the closing backtick, so brackets inside a quoted name do not disturb the
            // depth count.
            i = end;
        }
    }
    return out;
}

// For the cells where exceptions carry no meaning: the same parse, with the "but" names dropped.
std::vector<std::string> names_of(const std::string& cell) {
    std::vector<std::string> out;
    for (const FolderSpec& f : parse_cell(cell))
        out.push_back(f.path);
    return out;
}

// The outer bars are removed before splitting, since they would otherwise add an empty cell at
// either end and shift the column indexes. "| a | b |" gives "a" and "b".
std::vector<std::string> table_cells(const std::string& line) {
    std::string s = trim(line);
    if (!s.empty() && s.front() == '|')
        s.erase(0, 1);
    if (!s.empty() && s.back() == '|')
        s.pop_back();
    std::vector<std::string> cells = split(s, '|');
    for (std::string& c : cells)
        c = trim(c);
    return cells;
}

// Applied to the first path component only; a folder called "docs" deeper in the tree is still
// walked. Anything starting with "build" is left out, such as "build-debug".
bool excluded_top(const std::string& first) {
    return first == "tests" || first == "bench" || first == "fuzz" || first == "docs" ||
           first.rfind("build", 0) == 0 || (!first.empty() && first[0] == '.');
}

// Generic form uses forward slashes on every platform, which is what split(path, '/') and the
// folder patterns rely on.
std::string rel_path(const fs::path& p, const fs::path& root) {
    return p.lexically_relative(root).generic_string();
}

// Files under the root outside the trees that are not layers, sorted.
std::vector<std::string> tree_files(const fs::path& root, const std::function<bool(const fs::path&)>& keep) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // Hidden folders are pruned at any depth, the excluded names just at the top.
            // Cancelling the pending recursion keeps the iterator from ever entering them.
            if ((it.depth() == 0 && excluded_top(name)) || (!name.empty() && name[0] == '.'))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && keep(it->path()))
            out.push_back(rel_path(it->path(), root));
    }
    // Directory iteration order is unspecified; sorting makes the order of the reported violations
    // repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Names with a namespace, such as "Foo::Foo", or starting with a CMake variable cannot be rows of
// the table. parse_table uses this to accept them in a may link cell without looking for a
// matching library.
bool is_external(const std::string& name) {
    return name.find("::") != std::string::npos || name.rfind("${", 0) == 0;
}

// ---- table ----

std::optional<Unit> Table::library(const std::string& name) const {
    for (size_t r = 0; r < rows.size(); ++r)
        for (const std::string& lib : rows[r].libraries) {
            std::string kind;
            if (match_one(lib, name, kind))
                return Unit{static_cast<int>(r), kind};
        }
    return std::nullopt;
}

// Finds the owner of a path by the deepest matching folder, counted in segments. With rows holding
// "src" and "src/net", the path "src/net/a.cpp" scores 1 and 2 and goes to the second.
std::optional<Unit> Table::holder(const std::string& relative_path) const {
    const std::vector<std::string> path = split(relative_path, '/');
    std::optional<Unit> best;
    int best_len = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        for (const FolderSpec& f : rows[r].folders) {
            std::string kind;
            const int len = match_folder(f.path, path, kind);
            // Covers a failed match too, as -1 is below the starting 0. On equal depth the earlier
            // row stays, so row order settles ties.
            if (len <= best_len)
                continue;
            // An exception may use the wildcard, so it is first bound to the kind this path gave;
            // an excepted folder then applies to that kind alone. Skipping the candidate leaves
            // any shallower or later match in play.
            const bool excepted = std::any_of(f.except.begin(), f.except.end(), [&](const std::string& e) {
                std::string k = kind;
                return match_folder(bind_kind(e, kind), path, k) >= 0;
            });
            if (excepted)
                continue;
            best = Unit{static_cast<int>(r), kind};
            best_len = len;
        }
    return best;
}

// The row's direct permissions with this unit's kind filled in, so one wildcard row grants each
// kind links to its own counterparts. u.row must be a valid index into rows.
std::vector<std::string> Table::may_link(const Unit& u) const {
    std::vector<std::string> out;
    for (const std::string& m : rows[u.row].may_link)
        out.push_back(bind_kind(m, u.kind));
    return out;
}

// Breadth-first walk over the may link entries, starting with the unit itself, so a layer always
// reaches its own files. Names that library() cannot resolve, external ones among them, end the
// walk there. Inserting into seen before queueing keeps cycles in the table from looping.
std::set<Unit> Table::reach(const Unit& from) const {
    std::set<Unit> seen{from};
    std::deque<Unit> todo{from};
    while (!todo.empty()) {
        const Unit u = todo.front();
        todo.pop_front();
        for (const std::string& m : may_link(u))
            if (const std::optional<Unit> next = library(m); next && seen.insert(*next).second)
                todo.push_back(*next);
    }
    return seen;
}

// Unlike reach(), this keeps the names as written in the cells, so external libraries are
// included. The starting unit's own name appears only if some reached row lists it.
std::set<std::string> Table::reach_names(const Unit& from) const {
    std::set<std::string> out;
    for (const Unit& u : reach(from))
        for (const std::string& m : may_link(u))
            out.insert(m);
    return out;
}

// Names a unit in messages by all the libraries of its row. Passing the wildcard itself as the
// kind puts it back where it was, so the label shows the patterns as the table has them.
std::string Table::label(const Unit& u) const {
    std::vector<std::string> names;
    for (const std::string& lib : rows[u.row].libraries)
        names.push_back(bind_kind(lib, u.kind));
    return join(names, ", ");
}

// Reads the table in one pass, then checks it against itself and the disk. Problems go into errors
// and reading goes on where possible, so the result can hold both usable rows and errors; a header
// without the needed columns ends the parse with no rows.
Table parse_table(const fs::path& root, const std::string& rel) {
    Table t;
    t.file = rel;
    std::istringstream in(read_text(root / rel));
    std::string line;
    // heading_line stays 0 when the section is missing, and the "no table" error then carries that
    // line.
    int n = 0, heading_line = 0;
    bool in_section = false, in_table = false, table_done = false;
    int col_lib = -1, col_folders = -1, col_may = -1;
    static const std::regex heading(R"(^#+\s+(.*?)\s*$)");
    while (std::getline(in, line)) {
        ++n;
        std::smatch m;
        if (std::regex_match(line, m, heading)) {
            // The next heading of any level closes the section. Leaving the loop without clearing
            // in_section matters, because the check after the loop reads it to tell whether the
            // section was found at all.
            if (in_section)
                break;
            in_section = m[1] == "Layers";
            if (in_section)
                heading_line = n;
            continue;
        }
        if (!in_section)
            continue;
        const bool table_line = trim(line).rfind('|', 0) == 0;
        if (!table_line) {
            const std::string text = trim(line);
            // These list lines are recognised anywhere in the section outside the table rows,
            // before or after it. The collected paths let check_tree accept an include whose file
            // is not on disk yet.
            const std::string made = "- Made at build time:";
            if (text.rfind(made, 0) == 0)
                for (const std::string& path : names_of(text.substr(made.size())))
                    t.generated.insert(path);
            // The first line without a leading bar ends the table; a second table in the same
            // section is ignored.
            if (in_table)
                in_table = false, table_done = true;
            continue;
        }
        if (table_done)
            continue;
        const std::vector<std::string> cells = table_cells(line);
        // The first table line is the header. Columns are found by title, ignoring case, so they
        // may stand in any order and extra columns do no harm.
        if (!in_table) {
            in_table = true;
            for (size_t i = 0; i < cells.size(); ++i) {
                const std::string c = lower(cells[i]);
                if (c == "library")
                    col_lib = static_cast<int>(i);
                else if (c == "folders")
                    col_folders = static_cast<int>(i);
                else if (c == "may link")
                    col_may = static_cast<int>(i);
            }
            if (col_lib < 0 || col_folders < 0 || col_may < 0) {
                t.errors.push_back({rel, n, "table -> (needs the columns library, folders, may link)"});
                return t;
            }
            continue;
        }
        // An empty first cell is treated like the separator, so such a row is skipped without an
        // error.
        if (cells.empty() || cells[0].find_first_not_of("-: ") == std::string::npos)
            continue; // separator row
        // The highest column index in use. With the columns at 0, 1 and 2, a row needs at least
        // three cells, and the lookups below are then within bounds.
        const int need = std::max({col_lib, col_folders, col_may});
        if (static_cast<int>(cells.size()) <= need) {
            t.errors.push_back({rel, n, "row -> (too few cells)"});
            continue;
        }
        Row row;
        row.line = n;
        row.libraries = names_of(cells[col_lib]);
        row.folders = parse_cell(cells[col_folders]);
        row.may_link = names_of(cells[col_may]);
        if (row.libraries.empty())
            t.errors.push_back({rel, n, "row -> (no library)"});
        else
            t.rows.push_back(row);
    }
    if (!in_section || t.rows.empty()) {
        t.errors.push_back({rel, heading_line, "section Layers -> (no table)"});
        return t;
    }

    // Faults of the table itself: names twice, unknown names, folders that are not there.
    std::map<std::string, int> library_rows, folder_rows;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        const Row& row = t.rows[r];
        const std::string name = t.label(Unit{static_cast<int>(r), kWildcard});
        for (const std::string& lib : row.libraries)
            if (auto [it, fresh] = library_rows.emplace(lib, static_cast<int>(r)); !fresh)
                t.errors.push_back({rel, row.line,
                                    "library " + lib + " -> (also in the row of " +
                                        t.label(Unit{it->second, kWildcard}) + ")"});
        for (const FolderSpec& f : row.folders) {
            if (auto [it, fresh] = folder_rows.emplace(f.path, static_cast<int>(r)); !fresh)
                t.errors.push_back({rel, row.line,
                                    "folder " + name + " -> " + f.path + " (also held by " +
                                        t.label(Unit{it->second, kWildcard}) + ")"});
            bool found = false;
            if (f.path.find(kWildcard) == std::string::npos) {
                found = fs::is_directory(root / f.path);
            } else {
                // A wildcard folder is there when some folder of the tree matches it.
                const std::vector<std::string> segs = split(f.path, '/');
                // Goes down one segment at a time, holding all the folders that still match. For
                // "a/<kind>/b" the level goes from the root to a, then to the subfolders of a,
                // then to those b folders that exist. An empty level at the end means no match.
                std::vector<fs::path> level{root};
                for (const std::string& seg : segs) {
                    std::vector<fs::path> next;
                    for (const fs::path& dir : level) {
                        if (!fs::is_directory(dir))
                            continue;
                        for (const auto& e : fs::directory_iterator(dir)) {
                            std::string k;
                            if (e.is_directory() && match_one(seg, e.path().filename().string(), k))
                                next.push_back(e.path());
                        }
                    }
                    level = next;
                }
                found = !level.empty();
            }
            if (!found)
                t.errors.push_back({rel, row.line, "folder " + name + " -> " + f.path + " (no such folder)"});
        }
        // Any identifier will do for the kind here, since a wildcard library accepts them all; "x"
        // turns "plug_<kind>" into "plug_x", which the pattern can match.
        for (const std::string& m : row.may_link)
            if (!is_external(m) && !t.library(bind_kind(m, "x")))
                t.errors.push_back({rel, row.line, "may link " + name + " -> " + m + " (no such library)"});
    }
    // Runs after the loop above because an exception may name a folder held by a later row, so
    // folder_rows has to be complete. The exception must be spelled just like that row's folder,
    // wildcard included.
    for (size_t r = 0; r < t.rows.size(); ++r)
        for (const FolderSpec& f : t.rows[r].folders)
            for (const std::string& e : f.except)
                if (folder_rows.count(e) == 0)
                    t.errors.push_back({rel, t.rows[r].line,
                                        "folder " + t.label(Unit{static_cast<int>(r), kWildcard}) + " -> " +
                                            e + " (left out, but held by no other row)"});
    return t;
}

// ---- sources ----

namespace {

// Walks a C or C++ source and calls code(i, line, line_start) at each character outside comments and
// literals (line_start: only blanks before it on its line); code returns how many more characters it
// consumed.
template <class OnCode> void walk_code(const std::string& text, OnCode code) {
    enum class State { Code, LineComment, BlockComment, String, Char, Raw };
    State st = State::Code;
    std::string raw_end;
    int line = 1;
    bool line_start = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Newlines are handled before the state switch, so they are counted in raw strings and
        // block comments too and are never passed to the callback. Line comments and ordinary
        // literals end here, which stops an unpaired quote from swallowing the rest of the text.
        if (c == '\n') {
            ++line;
            line_start = true;
            if (st == State::LineComment || st == State::String || st == State::Char)
                st = State::Code;
            continue;
        }
        switch (st) {
        case State::LineComment:
            break;
        case State::BlockComment:
            if (c == '*' && next == '/') {
                st = State::Code;
                ++i;
            }
            break;
        case State::String:
        case State::Char:
            if (c == '\\')
                ++i;
            else if (c == (st == State::String ? '"' : '\''))
                st = State::Code;
            break;
        case State::Raw:
            if (text.compare(i, raw_end.size(), raw_end) == 0) {
                // Stops on the last character of the terminator; the loop's own increment then
                // steps past it.
                i += raw_end.size() - 1;
                st = State::Code;
            }
            break;
        case State::Code: {
            // Taken before the update, so the first non-blank character of a line, such as the '#'
            // of a directive, still sees true.
            const bool was_line_start = line_start;
            if (c != ' ' && c != '\t')
                line_start = false;
            if (c == '/' && next == '/') {
                st = State::LineComment;
            } else if (c == '/' && next == '*') {
                st = State::BlockComment;
                ++i;
            } else if (c == '"') {
                // A raw string: R"delim( ... )delim", with an optional u8, u, U or L before the R.
                size_t b = i;
                while (b > 0 && is_ident_char(text[b - 1]))
                    --b;
                const std::string prefix = text.substr(b, i - b);
                const size_t open = text.find('(', i);
                if ((prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" ||
                     prefix == "LR") &&
                    open != std::string::npos) {
                    // The terminator is built from the delimiter between the quote and the
                    // bracket: R"ab( gives )ab". Only that exact text ends the literal, so quotes
                    // and backslashes inside have no effect.
                    raw_end = ")" + text.substr(i + 1, open - i - 1) + "\"";
                    st = State::Raw;
                    i = open;
                } else {
                    st = State::String;
                }
            } else if (c == '\'') {
                // A digit separator sits inside a number: the run of identifier characters before it
                // starts with a digit.
                size_t b = i;
                while (b > 0 && (is_ident_char(text[b - 1]) || text[b - 1] == '\''))
                    --b;
                // In 1'000'000 the walk back from either quote, crossing the earlier one, ends at
                // the digit 1, so no literal starts. In u8'a' it ends at the letter u, and a
                // character literal begins.
                if (b == i || !std::isdigit(static_cast<unsigned char>(text[b])))
                    st = State::Char;
            } else {
                // The callback's count is added on top of the loop's own step. A callback must not
                // skip over a newline, or the line count would fall behind.
                i += code(i, line, was_line_start);
            }
            break;
        }
        }
    }
}

} // namespace

// Relies on walk_code to rule out directives that sit in comments or strings. The path itself is
// taken from the raw text by the regex, because the walker would otherwise treat a quoted path as
// a string.
std::vector<Include> scan_includes(const std::string& text) {
    static const std::regex directive(R"(^#\s*include\s*(["<])([^">\n]*)[">])");
    std::vector<Include> out;
    walk_code(text, [&](size_t i, int line, bool line_start) -> size_t {
        if (text[i] != '#' || !line_start)
            return 0;
        const size_t eol = text.find('\n', i);
        // Cut at the end of the line so the whitespace in the pattern cannot run on into the next
        // one, which also keeps the returned skip free of newlines.
        const std::string rest = text.substr(i, eol == std::string::npos ? std::string::npos : eol - i);
        std::smatch m;
        if (!std::regex_search(rest, m, directive))
            return 0;
        out.push_back({line, m[2], m[1] == "\""});
        // One less than the match, as the walker advances past the '#' by itself. For #include
        // "a/b.h" the match is 16 characters long, so 15 are skipped and the closing quote does
        // not open a string.
        return static_cast<size_t>(m.length(0)) - 1;
    });
    return out;
}

// Finds calls made through '.' or '->' whose name is in the given set. The filtered text and lines
// grow together, one entry per character, so an offset in the first indexes the second. Newlines
// never arrive, so a call broken across lines still matches, and it is reported at the line of its
// name.
std::vector<MemberCall> scan_member_calls(const std::string& text, const std::set<std::string>& names) {
    std::vector<MemberCall> out;
    // The code's characters with comments and literals left out, each with its line.
    std::string code;
    std::vector<int> lines;
    walk_code(text, [&](size_t i, int line, bool) -> size_t {
        code.push_back(text[i]);
        lines.push_back(line);
        return 0;
    });
    static const std::regex call(R"((\.|->)\s*([A-Za-z_][A-Za-z_0-9]*)\s*\()");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[2];
        if (names.count(name))
            out.push_back({lines[static_cast<size_t>(it->position(2))], name});
    }
    return out;
}

// ---- CMake ----

namespace {

// The text is already unquoted, so a quoted keyword looks the same as a bare one; line is where
// the argument begins.
struct Arg {
    std::string text;
    int line;
};
struct Command {
    std::string name;
    int line;
    std::vector<Arg> args;
};

// Command invocations of a CMake file with their arguments; comments dropped, quotes removed.
std::vector<Command> parse_cmake_commands(const std::string& text) {
    std::vector<Command> out;
    size_t i = 0;
    int line = 1;
    // A bracket "[==[ ... ]==]" at `at`: where its text begins and ends and where it stops, or nothing.
    struct Bracket {
        size_t begin, end, stop;
    };
    auto bracket = [&](size_t at) -> std::optional<Bracket> {
        size_t j = at + 1;
        while (j < text.size() && text[j] == '=')
            ++j;
        if (j >= text.size() || text[j] != '[')
            return std::nullopt;
        // The closer needs as many equals signs as the opener: for "[==[" j - at - 1 is 2, giving
        // "]==]". Without a closer the bracket runs to the end of the text, and both offsets are
        // clamped to it.
        const std::string close = "]" + std::string(j - at - 1, '=') + "]";
        const size_t end = std::min(text.find(close, j + 1), text.size());
        return Bracket{j + 1, end, std::min(end + close.size(), text.size())};
    };
    // Moves i over a span while adding its newlines to line, so it has to be used wherever a
    // bracket may stretch over several lines.
    auto skip_to = [&](size_t stop) {
        line += static_cast<int>(
            std::count(text.begin() + static_cast<long>(i), text.begin() + static_cast<long>(stop), '\n'));
        i = stop;
    };
    auto skip_comment = [&]() {
        // i points to '#'.
        if (i + 1 < text.size() && text[i + 1] == '[') {
            if (const std::optional<Bracket> b = bracket(i + 1)) {
                skip_to(b->stop);
                return;
            }
        }
        // Stops on the newline without consuming it; the calling loop does that and counts the
        // line.
        while (i < text.size() && text[i] != '\n')
            ++i;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            skip_comment();
        } else if (is_ident_char(c)) {
            size_t b = i;
            while (i < text.size() && is_ident_char(text[i]))
                ++i;
            // CMake command names ignore case, so they are lowered for the comparisons in
            // parse_cmake. Arguments keep their case.
            Command cmd{lower(text.substr(b, i - b)), line, {}};
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            if (i >= text.size() || text[i] != '(')
                continue;
            ++i;
            // Nested brackets only change the depth; their contents join the same flat argument
            // list. The command ends at the bracket that brings the depth back to 0, or at the end
            // of the text.
            int depth = 1;
            while (i < text.size() && depth > 0) {
                const char a = text[i];
                if (a == '\n') {
                    ++line;
                    ++i;
                } else if (std::isspace(static_cast<unsigned char>(a))) {
                    ++i;
                } else if (a == '#') {
                    skip_comment();
                } else if (a == '(') {
                    ++depth;
                    ++i;
                } else if (a == ')') {
                    --depth;
                    ++i;
                } else if (a == '"') {
                    // The line is saved first, since a quoted argument can span lines and should
                    // be reported where it starts.
                    const int at = line;
                    std::string s;
                    ++i;
                    while (i < text.size() && text[i] != '"') {
                        // A backslash is dropped and the character after it kept, so an escaped
                        // quote does not end the argument. The newline test below looks at the
                        // character just added, escaped or not.
                        if (text[i] == '\\' && i + 1 < text.size())
                            s += text[++i];
                        else
                            s += text[i];
                        if (text[i] == '\n')
                            ++line;
                        ++i;
                    }
                    ++i;
                    cmd.args.push_back({s, at});
                } else if (const std::optional<Bracket> b = a == '[' ? bracket(i) : std::nullopt) {
                    cmd.args.push_back({text.substr(b->begin, b->end - b->begin), line});
                    skip_to(b->stop);
                } else {
                    // The first character here is none of those that end an unquoted argument, so
                    // at least one is consumed and the outer loop moves on. For $<$<X>:y z> the
                    // nesting goes 1, 2, 1, 0, and the blank inside does not split it.
                    std::string s;
                    int nest = 0; // ${...} and $<...> keep their spaces-free insides whole
                    while (i < text.size()) {
                        const char d = text[i];
                        if (nest == 0 && (std::isspace(static_cast<unsigned char>(d)) || d == '(' ||
                                          d == ')' || d == '"' || d == '#'))
                            break;
                        if (d == '$' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '<')) {
                            s += d;
                            s += text[++i];
                            ++nest;
                        } else if (nest > 0 && (d == '}' || d == '>')) {
                            s += d;
                            --nest;
                        } else {
                            s += d;
                        }
                        ++i;
                    }
                    cmd.args.push_back({s, line});
                }
            }
            out.push_back(cmd);
        } else {
            ++i;
        }
    }
    return out;
}

// True when the text has no variable or generator expression, whose value cannot be known without
// running CMake.
bool plain_name(const std::string& s) {
    return s.find('$') == std::string::npos;
}

// Arguments after a keyword of a cmake_parse_arguments-style call, up to the next keyword.
std::vector<Arg> keyword_args(const std::vector<Arg>& args, const std::string& key,
                              const std::set<std::string>& keywords) {
    std::vector<Arg> out;
    bool on = false;
    // Starts at 1 because argument 0 is the target name. Any keyword of the set switches
    // collection on or off, so the set must list all those the command takes, or one keyword's
    // values would run into the next.
    for (size_t i = 1; i < args.size(); ++i) {
        if (keywords.count(args[i].text)) {
            on = args[i].text == key;
            continue;
        }
        if (on)
            out.push_back(args[i]);
    }
    return out;
}

} // namespace

// Builds one entry per target name from all the CMakeLists.txt files below the root. Definitions
// and links are merged into the same entry, whichever is met first, so links may be given in
// another file than the one defining the target.
std::map<std::string, Target> parse_cmake(const fs::path& root) {
    std::map<std::string, Target> targets;
    const std::vector<std::string> files =
        tree_files(root, [](const fs::path& p) { return p.filename() == "CMakeLists.txt"; });
    for (const std::string& file : files) {
        const fs::path dir = (root / file).parent_path();
        // rel_path gives "." for the root folder itself, which is no prefix a table path carries,
        // so it is handled apart.
        const std::string rel_dir = rel_path(dir, root) == "." ? "" : rel_path(dir, root);
        auto in_dir = [&](const std::string& p) { return rel_dir.empty() ? p : rel_dir + "/" + p; };
        // Sets name, place and the defined flag but keeps links already gathered. cmd must have at
        // least one argument, which the loop below checks before calling.
        auto define = [&](const Command& cmd) -> Target& {
            Target& t = targets[cmd.args[0].text];
            t.name = cmd.args[0].text;
            t.file = file;
            t.line = cmd.args[0].line;
            t.defined = true;
            return t;
        };
        // Drops the visibility and configuration words that may stand between library names. Each
        // link keeps its own file and line, as it can be written far from the definition.
        auto add_links = [&](Target& t, const std::vector<Arg>& links) {
            static const std::set<std::string> skip = {
                "PUBLIC", "PRIVATE",   "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
                "debug",  "optimized", "general"};
            for (const Arg& a : links)
                if (!skip.count(a.text))
                    t.links.push_back({a.text, file, a.line});
        };
        for (const Command& cmd : parse_cmake_commands(read_text(root / file))) {
            if (cmd.args.empty() || !plain_name(cmd.args[0].text))
                continue;
            if (cmd.name == "add_library" || cmd.name == "add_executable") {
                static const std::set<std::string> options = {"STATIC", "SHARED",       "MODULE",
                                                              "OBJECT", "INTERFACE",    "EXCLUDE_FROM_ALL",
                                                              "WIN32",  "MACOSX_BUNDLE"};
                // Imported and alias targets compile nothing here, so they have no sources to
                // compare with the table.
                const bool foreign = std::any_of(cmd.args.begin() + 1, cmd.args.end(), [](const Arg& a) {
                    return a.text == "IMPORTED" || a.text == "ALIAS";
                });
                if (foreign)
                    continue;
                Target& t = define(cmd);
                for (size_t i = 1; i < cmd.args.size(); ++i)
                    if (!options.count(cmd.args[i].text) && plain_name(cmd.args[i].text))
                        t.sources.push_back(in_dir(cmd.args[i].text));
                if (t.sources.empty())
                    t.sources.push_back(rel_dir); // sources gathered into a variable: its folder
            } else if (cmd.name == "quorvale_add_layer") {
                static const std::set<std::string> keys = {"DIRS", "LINKS", "EXCLUDE"};
                Target& t = define(cmd);
                std::vector<std::string> dirs, excludes;
                for (const Arg& a : keyword_args(cmd.args, "DIRS", keys))
                    dirs.push_back(a.text);
                // The trailing slash limits the prefix test to whole folders: excluding "a/b"
                // leaves "a/bc" alone.
                for (const Arg& a : keyword_args(cmd.args, "EXCLUDE", keys))
                    excludes.push_back(in_dir(a.text) + "/");
                if (dirs.empty())
                    dirs.push_back(".");
                for (const std::string& d : dirs) {
                    const std::string folder = d == "." ? rel_dir : in_dir(d);
                    // The folder is recorded along with its files, so check_tree also verifies who
                    // holds the folder, even when it has no source files or does not exist.
                    t.sources.push_back(folder);
                    if (!fs::is_directory(root / folder))
                        continue;
                    std::vector<std::string> found;
                    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
                        const std::string ext = e.path().extension().string();
                        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".c"))
                            continue;
                        const std::string src = rel_path(e.path(), root);
                        if (std::none_of(excludes.begin(), excludes.end(),
                                         [&](const std::string& x) { return src.rfind(x, 0) == 0; }))
                            found.push_back(src);
                    }
                    std::sort(found.begin(), found.end());
                    t.sources.insert(t.sources.end(), found.begin(), found.end());
                }
                add_links(t, keyword_args(cmd.args, "LINKS", keys));
            } else if (cmd.name == "quorvale_add_plugin") {
                // DIR and DESCRIPTOR are not read, but must be listed so that their values end a
                // preceding SOURCES or LINKS list.
                static const std::set<std::string> keys = {"DIR", "DESCRIPTOR", "SOURCES", "LINKS"};
                Target& t = define(cmd);
                for (const Arg& a : keyword_args(cmd.args, "SOURCES", keys))
                    if (plain_name(a.text))
                        t.sources.push_back(in_dir(a.text));
                if (t.sources.empty())
                    t.sources.push_back(rel_dir);
                add_links(t, keyword_args(cmd.args, "LINKS", keys));
            } else if (cmd.name == "target_link_libraries") {
                // Indexing the map creates an entry when the target is not known yet. defined is
                // not set here, which lets check_tree tell a target that is built from one that is
                // merely linked to.
                Target& t = targets[cmd.args[0].text];
                t.name = cmd.args[0].text;
                add_links(t, std::vector<Arg>(cmd.args.begin() + 1, cmd.args.end()));
            }
        }
    }
    return targets;
}

// Collects everything reachable over the links, at any distance. Names without an entry in
// targets, such as external libraries, are included but not followed. The start is left out unless
// a cycle leads back to it, and the insert test keeps cycles finite.
std::set<std::string> link_closure(const std::map<std::string, Target>& targets, const std::string& from) {
    std::set<std::string> seen;
    std::deque<std::string> todo{from};
    while (!todo.empty()) {
        const auto it = targets.find(todo.front());
        todo.pop_front();
        if (it == targets.end())
            continue;
        for (const Target::Link& l : it->second.links)
            if (seen.insert(l.name).second)
                todo.push_back(l.name);
    }
    return seen;
}

// ---- the whole tree ----

std::vector<Violation> check_tree(const fs::path& root) {
    const Table table = parse_table(root);
    std::vector<Violation> out = table.errors;
    if (table.rows.empty())
        return out;

    // Includes of every layered source file.
    const std::vector<std::string> sources = tree_files(root, [](const fs::path& p) {
        const std::string ext = p.extension().string();
        return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".c";
    });
    for (const std::string& file : sources) {
        const std::optional<Unit> own = table.holder(file);
        // A file that no row holds has no rules to follow, so its includes are not looked at.
        if (!own)
            continue;
        const std::set<Unit> reach = table.reach(*own);
        const fs::path dir = (root / file).parent_path();
        for (const Include& inc : scan_includes(read_text(root / file))) {
            // Angle-bracket includes and bare file names are not judged; only a quoted path with a
            // folder in it is.
            if (!inc.quoted || inc.path.find('/') == std::string::npos)
                continue;
            const std::string what = "include \"" + inc.path + "\": " + table.label(*own) + " -> ";
            // A quoted include is looked for beside the including file first, then from the root.
            fs::path target = (dir / inc.path).lexically_normal();
            if (!fs::is_regular_file(target))
                target = (root / inc.path).lexically_normal();
            std::string rel = rel_path(target, root);
            // A path that begins with ".." after normalising lies outside the root and counts as
            // missing. In both cases the path as written is tried against the generated files, and
            // if listed there it is judged by its layer like any other.
            if (!fs::is_regular_file(target) || rel.rfind("..", 0) == 0) {
                rel = inc.path;
                if (!table.generated.count(rel)) {
                    out.push_back({file, inc.line, what + "(no such file)"});
                    continue;
                }
            }
            const std::optional<Unit> held = table.holder(rel);
            if (!held)
                out.push_back({file, inc.line, what + "(no layer: " + rel + ")"});
            else if (!reach.count(*held))
                out.push_back({file, inc.line, what + table.label(*held) + " (not reachable)"});
        }
    }

    // Targets: each in the table, built from its own folders, linking only what it may link.
    const std::map<std::string, Target> targets = parse_cmake(root);
    for (const auto& [name, t] : targets) {
        const std::optional<Unit> unit = table.library(name);
        if (t.defined && !unit) {
            out.push_back({t.file, t.line, "library " + name + " -> (not in the table)"});
            continue;
        }
        // Entries that were only linked to, and are no library of the table, are skipped without a
        // message. One that does match a row but has no definition still has its links checked.
        if (!unit)
            continue;
        if (t.defined)
            for (const std::string& src : t.sources) {
                const std::optional<Unit> held = table.holder(src);
                // Units compare by row and kind, so a target of kind "a" built from the folder of
                // kind "b" is reported even though one wildcard row covers both.
                if (!held || !(*held == *unit))
                    out.push_back({t.file, t.line,
                                   "sources " + name + " -> " + src + " (" +
                                       (held ? table.label(*held) : "no layer") + ")"});
            }
        const std::vector<std::string> allowed = table.may_link(*unit);
        // Compared as plain text, so an external name or a variable must appear in the may link
        // cell exactly as the CMake file writes it.
        for (const Target::Link& l : t.links)
            if (std::find(allowed.begin(), allowed.end(), l.name) == allowed.end())
                out.push_back({l.file, l.line, "link " + name + " -> " + l.name + " (not in its may link)"});
    }
    // Every library of the table is built.
    for (size_t r = 0; r < table.rows.size(); ++r)
        for (const std::string& lib : table.rows[r].libraries) {
            // For a wildcard library one defined target of any kind is enough. kind starts empty
            // for each target, so one candidate's binding does not limit the next.
            const bool built = std::any_of(targets.begin(), targets.end(), [&](const auto& kv) {
                std::string kind;
                return kv.second.defined && match_one(lib, kv.first, kind);
            });
            if (!built)
                out.push_back({table.file, table.rows[r].line, "library " + lib + " -> (not built)"});
        }
    return out;
}

} // namespace layer_check
