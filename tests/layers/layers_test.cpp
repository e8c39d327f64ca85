// The layer checker on small fixture trees, then the project's own tree against its layer table.
#include "tests/layers/layer_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using layer_check::check_tree;
using layer_check::Violation;

// The macro must expand to a string literal, the folder that holds one sub-folder for each fixture
// tree.
const std::string kFixtures = QUORVALE_LAYER_FIXTURES;

std::vector<std::string> lines(const std::vector<Violation>& vs) {
    std::vector<std::string> out;
    for (const Violation& v : vs)
        out.push_back(v.str());
    return out;
}

// Each tree goes through the whole check, and its faults are compared as complete lines, so a
// changed wording or line number fails as well as a missing or extra fault. The order of the
// faults is left free.
TEST(LayerCheck, FixtureTrees) {
    struct Case {
        const char* tree;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"clean", {}},
        {"upward_include", {R"(low/low.h:3: include "high/high.h": fx_low -> fx_high (not reachable))"}},
        {"upward_link", {"CMakeLists.txt:4: link fx_low -> fx_high (not in its may link)"}},
        {"missing_library", {"CMakeLists.txt:4: library fx_stray -> (not in the table)"}},
        {"bad_includes",
         {R"(low/low.cpp:2: include "low/gone.h": fx_low -> (no such file))",
          R"(low/low.cpp:3: include "scripts/script.h": fx_low -> (no layer: scripts/script.h))",
          R"(low/low.cpp:4: include "tests/support/helper.h": fx_low -> (no layer: tests/support/helper.h))",
          R"(plug_b/plug.cpp:2: include "plug_a/plug.h": fx_plug_b -> fx_plug_a (not reachable))"}},
        {"bad_table",
         {"docs/architecture.md:5: may link fx_low -> fx_nowhere (no such library)",
          "docs/architecture.md:5: folder fx_low -> low/inner (left out, but held by no other row)",
          "docs/architecture.md:6: folder fx_high -> gone (no such folder)",
          "docs/architecture.md:7: library fx_unbuilt -> (not built)",
          "CMakeLists.txt:1: sources fx_low -> low/inner/inner.cpp (no layer)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        EXPECT_THAT(lines(check_tree(kFixtures + "/" + c.tree)),
                    ::testing::UnorderedElementsAreArray(c.expected));
    }
}

// Asks the parsed table directly, without includes or CMake files, so a failure here points at the
// parser or the lookups and not at check_tree.
TEST(LayerCheck, TableRowsFoldersAndReach) {
    const layer_check::Table table = layer_check::parse_table(kFixtures + "/clean");
    ASSERT_TRUE(table.errors.empty());
    // Only the table of the "Layers" section counts.
    EXPECT_FALSE(table.library("not_a_layer"));

    struct Holder {
        const char* path;
        const char* label; // empty: no layer
    };
    // The label joins every library of a row, which is why a file in tool gives "fx_tool,
    // fx_helper". plug_a/plug.cpp has no layer because the held folder is the AE folder below
    // plug_a, and base.cpp has none because it lies beside the folder base, not in it.
    const Holder holders[] = {
        {"base/base.cpp", "fx_base"},
        {"core/core.cpp", "fx_core"},
        {"core/extra/extra.cpp", "fx_extra"}, // left out of fx_core, held by its own row
        {"core/extra", "fx_extra"},
        {"core/extras/x.cpp", "fx_core"}, // a folder name that only starts like a held one
        {"plug_a/AE/plug.cpp", "fx_plug_a"},
        {"plug_b/AE/plug.h", "fx_plug_b"},
        {"plug_a/plug.cpp", ""},
        {"plug_/AE/plug.cpp", ""}, // the wildcard stands for at least one character
        {"tool/helper.cpp", "fx_tool, fx_helper"},
        {"tests/tests.cpp", ""},
        {"base.cpp", ""},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.path);
        const auto unit = table.holder(h.path);
        // A path without a unit turns into the empty label, so one comparison covers both kinds of
        // row.
        EXPECT_EQ(unit ? table.label(*unit) : "", h.label);
    }

    struct Reach {
        const char* from;
        const char* to;
        bool reachable;
    };
    // Reach runs one way: fx_extra does not get back to the plug-ins that use it. The two plug-ins
    // do not reach each other, while fx_helper and fx_tool share a unit and so reach each other
    // without any link.
    const Reach reaches[] = {
        {"fx_plug_a", "fx_base", true}, // through fx_extra and fx_core
        {"fx_plug_a", "fx_plug_a", true}, {"fx_plug_a", "fx_plug_b", false}, {"fx_extra", "fx_plug_a", false},
        {"fx_base", "fx_core", false},    {"fx_helper", "fx_tool", true}, // one row
        {"fx_tool", "fx_core", false},
    };
    for (const Reach& r : reaches) {
        SCOPED_TRACE(std::string(r.from) + " -> " + r.to);
        const auto from = table.library(r.from), to = table.library(r.to);
        // Both must be checked before they are dereferenced below. A failure ends the whole test,
        // not just this pair.
        ASSERT_TRUE(from && to);
        EXPECT_EQ(table.reach(*from).count(*to) == 1, r.reachable);
    }
    // The names come from an ordered set, so the expected list is in byte order: "$" before "T"
    // before "f". External targets count along with libraries, and fx_extra itself is not among
    // them.
    EXPECT_THAT(table.reach_names(*table.library("fx_extra")),
                ::testing::ElementsAre("${CMAKE_DL_LIBS}", "Threads::Threads", "fx_base", "fx_core"));
}

TEST(LayerCheck, CMakeTargetsAndLinks) {
    const auto targets = layer_check::parse_cmake(kFixtures + "/clean");
    // Commented calls, aliases and custom targets are no targets; tests are not read.
    std::vector<std::string> defined;
    // The map also holds targets that are merely linked, such as Threads::Threads, so those
    // without a definition are left out here.
    for (const auto& [name, t] : targets)
        if (t.defined)
            defined.push_back(name);
    EXPECT_THAT(defined, ::testing::ElementsAre("fx_base", "fx_core", "fx_extra", "fx_helper", "fx_plug_a",
                                                "fx_plug_b", "fx_tool"));
    std::vector<std::string> core_links;
    // Each link keeps the file and line of its own call, which is what a fault message points to.
    // The order of the links is part of the expectation.
    for (const auto& l : targets.at("fx_core").links)
        core_links.push_back(l.file + ":" + std::to_string(l.line) + " " + l.name);
    EXPECT_THAT(core_links, ::testing::ElementsAre("core/CMakeLists.txt:3 fx_base",
                                                   "core/CMakeLists.txt:4 ${CMAKE_DL_LIBS}"));
    // A target can hold a folder beside a spelled file: "core" stands for sources that are not
    // spelled out, "core/core.cpp" for one that is.
    EXPECT_THAT(targets.at("fx_core").sources, ::testing::ElementsAre("core", "core/core.cpp"));
    // The closure goes through fx_extra and fx_core down to fx_base and takes in external names on
    // the way. The starting target is not part of its own closure.
    EXPECT_THAT(
        layer_check::link_closure(targets, "fx_plug_b"),
        ::testing::ElementsAre("${CMAKE_DL_LIBS}", "Threads::Threads", "fx_base", "fx_core", "fx_extra"));
}

TEST(LayerCheck, IncludesOutsideCommentsAndLiterals) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> expected; // "line path" with <> for system includes
    };
    const Case cases[] = {
        {"quoted and system", "#include \"a/b.h\"\n#include <vector>\n", {"1 \"a/b.h\"", "2 <vector>"}},
        {"spaces around the hash",
         "  #  include   \"a/b.h\"\n\t# include<x/y.h>\n",
         {"1 \"a/b.h\"", "2 <x/y.h>"}},
        {"line comment", "// #include \"a/b.h\"\nint x; // #include \"c/d.h\"\n", {}},
        {"block comment over lines", "/* one\n#include \"a/b.h\"\n*/\n#include \"c/d.h\"\n", {"4 \"c/d.h\""}},
        {"comment opener in a string", "const char* s = \"/*\";\n#include \"a/b.h\"\n", {"2 \"a/b.h\""}},
        {"quote in a character", "char q = '\"';\n#include \"a/b.h\"\n", {"2 \"a/b.h\""}},
        {"raw string over lines",
         "auto s = R\"x(\n#include \"a/b.h\"\n)\" )x\";\n#include \"c/d.h\"\n",
         {"4 \"c/d.h\""}},
        {"digit separators", "int n = 1'000'000;\n#include \"a/b.h\"\n", {"2 \"a/b.h\""}},
        {"an identifier ending in R", "f(DIR\"x\");\n#include \"a/b.h\"\n", {"2 \"a/b.h\""}},
        {"not at the start of a line", "int x; #include \"a/b.h\"\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const auto& inc : layer_check::scan_includes(c.text))
            got.push_back(std::to_string(inc.line) + " " +
                          (inc.quoted ? "\"" + inc.path + "\"" : "<" + inc.path + ">"));
        EXPECT_EQ(got, c.expected);
    }
}

// Same method as for the includes, with a fixed set of names to look for.
TEST(LayerCheck, MemberCallsOutsideCommentsAndLiterals) {
    const std::set<std::string> names = {"GetValue", "CacheValues"};
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> expected; // "line name"
    };
    const Case cases[] = {
        {"through a pointer and a reference",
         "p->GetValue(0, g);\nq.CacheValues(0, 1, 24, g);\n",
         {"1 GetValue", "2 CacheValues"}},
        {"blanks and a line break", "p ->\n  GetValue (0, g);\n", {"2 GetValue"}},
        {"another member", "p->GetValueAtTime(0);\nq.Number();\n", {}},
        {"a free function of the name", "GetValue(0);\n", {}},
        {"comments and literals", "// p->GetValue(0)\n/* q.GetValue(1) */ s = \"r->GetValue(2)\";\n", {}},
        {"a raw string", "auto s = R\"(p->GetValue(0))\";\nq->CacheValues(1);\n", {"2 CacheValues"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const auto& call : layer_check::scan_member_calls(c.text, names))
            got.push_back(std::to_string(call.line) + " " + call.name);
        EXPECT_EQ(got, c.expected);
    }
}

// The controls-parameter readers' members that may call the host or write the reader: reads at a
// time, caching, linking, conversion, writing back.
const std::set<std::string> kParameterHostAccess = {
    "GetValue",
    "SetValue",
    "GetRef",
    "ConvertValue",
    "ConvertValueToExternal",
    "ReadLiveInto",
    "CacheValues",
    "CacheNonVaryValues",
    "CacheSomeValues",
    "SetCacheSpan",
    "GetCachedValue",
    "GetInerpolatedCachedValue",
    "GetIndexedCachedValue",
    "ClearCache",
    "GetAllValues",
    "CacheAllValues",
    "SetupMassAccess",
    "TrackLiveValues",
    "ClearCacheAll",
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so
// callers must notice that themselves.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The simulation reads controls parameters only through their tracks (records/SimParams.h), which
// the command thread made before the frame: no simulation source calls a reader's host access.
TEST(RealTree, SimulationReadsParametersOnlyThroughTracks) {
    namespace fs = std::filesystem;
    const fs::path root = QUORVALE_SOURCE_DIR;
    // Every name is a member the reader header declares, so that a rename cannot empty the check.
    const std::string header = read_file(root / "Quorvale_panel/AE/params/ExternalParam.h");
    // The space before and the parenthesis after make the match a whole name:
    // ConvertValueToExternal( cannot stand in for ConvertValue(. If the header is gone, its text
    // is empty and every name fails here.
    for (const std::string& name : kParameterHostAccess)
        EXPECT_NE(header.find(" " + name + "("), std::string::npos) << name << " is no member of the readers";
    // Counts the files read, so that a walk that finds no sources cannot pass as a clean result.
    std::size_t scanned = 0;
    // The iterator throws when the folder does not exist, which fails the test too.
    for (const auto& entry : fs::recursive_directory_iterator(root / "simulation")) {
        const std::string ext = entry.path().extension().string();
        // Files with another extension, .hpp for instance, are passed over without notice.
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        ++scanned;
        // A failure is added for each call and the walk goes on, so one run lists them all.
        for (const auto& call : layer_check::scan_member_calls(read_file(entry.path()), kParameterHostAccess))
            ADD_FAILURE() << fs::relative(entry.path(), root).string() << ":" << call.line << ": "
                          << call.name << " reads a controls parameter outside its track";
    }
    EXPECT_GT(scanned, 0u);
}

TEST(RealTree, FollowsTheLayerTable) {
    // The result includes faults of the table itself, so a broken table fails here as well.
    const std::vector<Violation> found = check_tree(QUORVALE_SOURCE_DIR);
    for (const Violation& v : found)
        ADD_FAILURE() << v.str();
}

// The simulation, the models, the graph and the nodes reach neither the rasteriser nor the OpenGL part,
// by the table and by the CMake link edges; the frame driver reaches all three.
TEST(RealTree, RenderersStayAboveTheSimulation) {
    const layer_check::Table table = layer_check::parse_table(QUORVALE_SOURCE_DIR);
    const auto targets = layer_check::parse_cmake(QUORVALE_SOURCE_DIR);
    // The names must be spelled as in the table and in the CMake files. A wrong name would be
    // absent everywhere and satisfy the five false cases, but quorvale_frame, which must reach all
    // three, would then fail.
    const std::vector<std::string> renderers = {"OpenGL::EGL", "glbinding::glbinding", "quorvale_raster"};
    struct Case {
        const char* library;
        bool reaches;
    };
    const Case cases[] = {
        {"quorvale_simulation", false}, {"quorvale_geometry", false}, {"quorvale_model_prep", false},
        {"quorvale_graph", false},      {"quorvale_nodes", false},    {"quorvale_frame", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        const auto unit = table.library(c.library);
        ASSERT_TRUE(unit);
        // The table says what a library may link and the CMake closure what it does link. Both are
        // held to the same answer, so a forbidden edge shows up even while it is merely allowed
        // and not yet used.
        const std::set<std::string> by_table = table.reach_names(*unit);
        const std::set<std::string> by_cmake = layer_check::link_closure(targets, c.library);
        for (const std::string& r : renderers) {
            EXPECT_EQ(by_table.count(r) == 1, c.reaches) << r << " by the table";
            EXPECT_EQ(by_cmake.count(r) == 1, c.reaches) << r << " by the CMake links";
        }
    }
}

} // namespace
