#pragma once

// Symbols of the build's layer libraries: an undefined symbol of a library must be defined by the
// library itself, by a library it may reach through the layer table, or by nothing of the project.

#include "tests/layers/layer_check.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace layer_check {

struct LibrarySymbols {
    std::set<std::string> undefined;
    std::set<std::string> defined; // global definitions, weak ones included
};

// Reads `nm` output of an archive: undefined symbols ("U", "w", "v") and global definitions.
void read_nm(const std::string& nm_output, LibrarySymbols& into);

// Runs nm -u and nm --defined-only on a library file; false with `error` set when nm fails.
bool run_nm(const std::string& nm, const std::string& library, LibrarySymbols& into, std::string& error);

// One line per undefined symbol that only libraries out of reach define, and per library not in the table.
std::vector<std::string> check_symbols(const Table& table, const std::map<std::string, LibrarySymbols>& libs);

} // namespace layer_check
