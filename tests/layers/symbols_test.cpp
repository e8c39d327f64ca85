// Undefined symbols of the built layer libraries against the layer table: none may be defined only by a
// library out of reach (a higher or unrelated layer).
#include "tests/layers/layer_symbols.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using layer_check::LibrarySymbols;

// Both outputs go into one LibrarySymbols, which shows that read_nm adds to what is there.
TEST(LayerSymbols, ReadsNmOutput) {
    // Undefined symbols have no address, so their lines have two fields. The member header has one
    // field and the blank line none, and both are skipped.
    const std::string undefined = "\n"
                                  "a.cpp.o:\n"
                                  "                 U _Z4needv\n"
                                  "                 w __gmon_start__\n"
                                  "\n"
                                  "b.cpp.o:\n"
                                  "                 U strlen\n";
    // These lines have three fields. The lower-case t and r are local and must not appear below,
    // while the lower-case u must.
    const std::string defined = "\n"
                                "a.cpp.o:\n"
                                "0000000000000000 T _Z4givev\n"
                                "0000000000000010 t _ZL5localv\n"
                                "0000000000000000 W _Z6inlinev\n"
                                "0000000000000000 V _ZTV4Base\n"
                                "0000000000000000 B counter\n"
                                "0000000000000000 r _ZL5tablev\n"
                                "0000000000000000 u _ZGVZ4onceE1x\n";
    LibrarySymbols s;
    layer_check::read_nm(undefined, s);
    layer_check::read_nm(defined, s);
    // The sets are in byte order, in which "Z" comes before "_", so _Z4needv stands before
    // __gmon_start__.
    EXPECT_THAT(s.undefined, ::testing::ElementsAre("_Z4needv", "__gmon_start__", "strlen"));
    EXPECT_THAT(s.defined,
                ::testing::ElementsAre("_Z4givev", "_Z6inlinev", "_ZGVZ4onceE1x", "_ZTV4Base", "counter"));
}

// Builds the symbol sets by hand, so each rule of check_symbols is tried without running nm.
TEST(LayerSymbols, OnlyDefinitionsOutOfReachAreFaults) {
    const layer_check::Table table =
        layer_check::parse_table(std::string(QUORVALE_SOURCE_DIR) + "/tests/layers/fixtures/clean");
    ASSERT_TRUE(table.errors.empty());
    struct Case {
        const char* name;
        const char* library;
        std::vector<const char*> definers; // libraries defining the one symbol the library needs
        std::vector<std::string> expected;
    };
    // With a definer above and one below, the reachable one settles it. When the library defines
    // the symbol itself, the other definers are not looked at. fx_tool and fx_helper are given in
    // that order but reported as fx_helper, fx_tool, because the definers are gathered from a
    // sorted map. The library of no row yields one fault for itself and none for its symbols.
    const Case cases[] = {
        {"defined below", "fx_core", {"fx_base"}, {}},
        {"defined two layers below", "fx_plug_a", {"fx_base"}, {}},
        {"defined by the library itself", "fx_base", {"fx_base", "fx_core"}, {}},
        {"defined by the project nowhere", "fx_base", {}, {}},
        {"defined above and below", "fx_core", {"fx_tool", "fx_base"}, {}},
        {"defined only above",
         "fx_base",
         {"fx_core"},
         {"fx_base: symbol need() -> defined only in fx_core (not reachable)"}},
        {"defined only by another kind",
         "fx_plug_a",
         {"fx_plug_b"},
         {"fx_plug_a: symbol need() -> defined only in fx_plug_b (not reachable)"}},
        {"defined only by unrelated layers",
         "fx_extra",
         {"fx_tool", "fx_helper"},
         {"fx_extra: symbol need() -> defined only in fx_helper, fx_tool (not reachable)"}},
        {"a library of no row", "fx_stray", {"fx_base"}, {"fx_stray: library -> (not in the table)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, LibrarySymbols> libs;
        // No library here defines strlen, so every case also shows that a symbol from outside the
        // project is no fault. The other name demangles to need().
        libs[c.library].undefined = {"_Z4needv", "strlen"};
        // When a definer is the library itself, this adds to the entry made above, which then
        // holds the symbol in both sets.
        for (const char* d : c.definers)
            libs[d].defined.insert("_Z4needv");
        EXPECT_EQ(layer_check::check_symbols(table, libs), c.expected);
    }
}

TEST(LayerSymbols, BuiltLibrariesFollowTheLayerTable) {
    // The list has one line for each library, in the form name=path.
    std::ifstream list(QUORVALE_LAYER_LIBRARIES);
    ASSERT_TRUE(list) << QUORVALE_LAYER_LIBRARIES;
    std::map<std::string, LibrarySymbols> libs;
    for (std::string line; std::getline(list, line);) {
        // The split is at the first "=", so a path may hold further ones: a=b=c gives the name a
        // and the path b=c. Lines without one are skipped.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string error;
        // A name listed twice keeps the symbols of its last file, since run_nm replaces the entry.
        // The first library that nm cannot read ends the test.
        ASSERT_TRUE(layer_check::run_nm(QUORVALE_NM, line.substr(eq + 1), libs[line.substr(0, eq)], error))
            << error;
    }
    // An empty list would leave nothing to check and pass.
    ASSERT_FALSE(libs.empty());
    // The libraries the layering most depends on are among those read.
    for (const char* name :
         {"quorvale_framework", "quorvale_graph", "quorvale_simulation", "quorvale_raster"})
        EXPECT_EQ(libs.count(name), 1u) << name;
    const layer_check::Table table = layer_check::parse_table(QUORVALE_SOURCE_DIR);
    // A faulty table could lose rows or reach, and the symbol faults below would then mislead.
    ASSERT_TRUE(table.errors.empty());
    for (const std::string& fault : layer_check::check_symbols(table, libs))
        ADD_FAILURE() << fault;
}

} // namespace
