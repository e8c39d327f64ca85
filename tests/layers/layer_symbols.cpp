/*
 * Turns the symbol tables of built archives into a list of forbidden dependencies. run_nm asks nm
 * twice about one library and has read_nm sort both answers into sets. check_symbols needs the
 * sets of all libraries at once, because the definers of a symbol are found by searching across
 * them. Names are compared mangled and made readable just for the message.
 */
#include "tests/layers/layer_symbols.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace layer_check {

namespace {

// A plain C name such as strlen is not a mangled name, so status is not 0 and the input comes back
// as it was.
std::string demangle(const std::string& s) {
    int status = 0;
    char* out = abi::__cxa_demangle(s.c_str(), nullptr, nullptr, &status);
    std::string r = status == 0 && out ? out : s;
    std::free(out);
    return r;
}

// Output read before a failure stays in `output`, so a caller must look at the result first.
bool run(const std::string& command, std::string& output) {
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    const int status = pclose(p);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A quote inside the text closes the literal, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

void read_nm(const std::string& nm_output, LibrarySymbols& into) {
    std::istringstream in(nm_output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        // "U name" or "address T name"; member headers ("x.cpp.o:") and blank lines have other shapes.
        if (f.size() < 2 || f.size() > 3 || f[f.size() - 2].size() != 1)
            continue;
        // Lower case marks local symbols, which other libraries cannot link to, so t and r are
        // dropped; u, a unique global, is the exception.
        const char type = f[f.size() - 2][0];
        const std::string& name = f.back();
        if (type == 'U' || type == 'w' || type == 'v')
            into.undefined.insert(name);
        else if ((type >= 'A' && type <= 'Z') || type == 'u')
            into.defined.insert(name);
    }
}

bool run_nm(const std::string& nm, const std::string& library, LibrarySymbols& into, std::string& error) {
    std::string undefined, defined;
    if (!run(quote(nm) + " -u " + quote(library) + " 2>/dev/null", undefined) ||
        !run(quote(nm) + " --defined-only " + quote(library) + " 2>/dev/null", defined)) {
        error = "nm failed on " + library;
        return false;
    }
    // Filled apart and then assigned, so `into` is replaced, not added to, and a failed run leaves
    // it untouched.
    LibrarySymbols s;
    read_nm(undefined, s);
    read_nm(defined, s);
    into = s;
    return true;
}

std::vector<std::string> check_symbols(const Table& table,
                                       const std::map<std::string, LibrarySymbols>& libs) {
    std::vector<std::string> out;
    std::map<std::string, std::vector<std::string>> definers;
    for (const auto& [name, syms] : libs)
        for (const std::string& s : syms.defined)
            definers[s].push_back(name);
    for (const auto& [name, syms] : libs) {
        const std::optional<Unit> unit = table.library(name);
        if (!unit) {
            out.push_back(name + ": library -> (not in the table)");
            continue;
        }
        const std::set<Unit> reach = table.reach(*unit);
        for (const std::string& s : syms.undefined) {
            if (syms.defined.count(s))
                continue;
            const auto it = definers.find(s);
            if (it == definers.end())
                continue; // defined outside the project
            bool reachable = false;
            std::string owners;
            // One reachable definer is enough. The message names all definers, in the order of the
            // map, by library name.
            for (const std::string& d : it->second) {
                const std::optional<Unit> du = table.library(d);
                reachable = reachable || (du && reach.count(*du));
                owners += (owners.empty() ? "" : ", ") + d;
            }
            if (!reachable)
                out.push_back(name + ": symbol " + demangle(s) + " -> defined only in " + owners +
                              " (not reachable)");
        }
    }
    return out;
}

} // namespace layer_check
