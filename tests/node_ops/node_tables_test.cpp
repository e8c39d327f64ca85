// The node kinds' tables: appearance lists and registered parameters, each against its expected
// text, and every index against the parameter table of the controls build the kind is applied as.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "nodes/tables/NodeAppearanceTables.h"
#include "nodes/tables/NodeKindTable.h"
#include "nodes/tables/NodeParamTables.h"
#include "tests/node_ops/node_ops_builds.h"

namespace {

constexpr A_long kUntouched = -7;

// "7 8 9" or "9, 10" as numbers.
std::vector<A_long> Numbers(const char* text) {
    std::string s(text);
    for (char& c : s)
        if (c == ',')
            c = ' ';
    std::istringstream in(s);
    std::vector<A_long> out;
    for (A_long v; in >> v;)
        out.push_back(v);
    return out;
}

// A list up to its closing 0; the untouched list when its first entry is still the fill value.
std::vector<A_long> ListOf(const std::vector<A_long>& block) {
    std::vector<A_long> out;
    for (A_long v : block) {
        if (v == 0)
            return out;
        out.push_back(v);
    }
    ADD_FAILURE() << "list without its closing 0";
    return out;
}

struct AppearanceCase {
    const NodeAppearanceTable* table;
    A_long popup;
    const char* values; // "baseline" or the popup values of the row
    const char* show;   // null: left untouched
    const char* hide;
};

// clang-format off
const AppearanceCase kAppearanceCases[] = {
    {&kFieldsAppearance, 7, "baseline", nullptr, "14 15 16 63 64 61 62 65 17 66 43 38 10"},
    {&kFieldsAppearance, 7, "1, 2", "7 8 9 11 12 32 33 34 35 36 37 41 13 46 47 49 48 50 51 39 54 55 56 57 58 59 42 53 45", "14 15 16 69 63 64 61 62 43 38 17 10 65"},
    {&kFieldsAppearance, 7, "3, 4", "7 8 9 11 12 32 35 36 37 13 47 49 48 50 51 39 54 55 56 57 58 59 38 45", "14 15 16 42 66 63 64 51 61 62 33 34 53 43 46 41 17 10"},
    {&kFieldsAppearance, 7, "5", "7 8 9 11 12 13 54 55 56 42 53", "14 15 16 63 64 51 61 62 66 43 38 39 41 57 58 59 46 47 49 48 50 51 32 33 34 35 36 37 45 17 10"},
    {&kFieldsAppearance, 7, "6", "7 8 9 43 11 12 32 33 34 35 36 37 41 13 46 47 49 48 50 51 39 54 55 56 57 58 59 66 53 45", "14 15 16 42 63 64 51 61 62 38 17 10"},
    {&kFieldsAppearance, 7, "7", "7 8 9 11 12 35 36 37 13 54 55 56 42 14 38", "15 16 66 63 64 51 61 62 43 57 58 59 39 49 48 50 51 46 47 43 39 32 33 34 41 53 45 17 10"},
    {&kFieldsAppearance, 7, "8", "7 8 9 11 12 13 35 36 37 54 55 56 42 15 38", "14 16 66 63 64 51 61 62 43 57 58 59 39 49 48 50 51 46 47 39 32 33 34 41 53 45 17 10"},
    {&kFieldsAppearance, 7, "9", "7 8 9 11 12 32 13 35 36 37 39 54 55 56 42 16 38 10", "14 15 63 64 51 61 62 43 57 58 59 39 49 48 50 51 46 47 66 33 34 41 53 45 17"},
    {&kFieldsAppearance, 7, "10", "7 8 9 43 11 12 32 33 34 35 36 37 41 13 61 62 63 64 65 39 54 55 56 57 58 59 38", "14 15 16 42 46 47 49 48 50 51 66 43 39 17 10"},
    {&kFieldsAppearance, 7, "11", "7 8 9 11 12 32 33 34 13 46 47 49 48 50 51 42 17 35 36 37 45", "14 15 16 63 64 61 62 66 43 53 38 39 41 43 10"},
    {&kMotionAppearance, 79, "baseline", nullptr, "80 84 85 86 87 88 89 82 98 96 99 97 100 91 92 93 90 102 105 106 81 104"},
    {&kMotionAppearance, 79, "1", "79 83 94 108 107 101 95 103", "80 84 85 86 87 88 89 82 98 96 99 97 100 91 92 93 90 102 105 106 81 104"},
    {&kMotionAppearance, 79, "2", "79 80 85 86 87 88 89 94 108 95 91 92 93", "83 84 82 98 96 99 97 101 100 90 102 105 106 81 104 103 107"},
    {&kMotionAppearance, 79, "3", "79 80 85 86 87 88 89 94 82 98 96 99 97 95", "83 84 108 101 100 91 92 93 90 102 105 106 81 104 103 107"},
    {&kMotionAppearance, 79, "4", "79 85 86 87 88 89 98 96 99 100 91 92 93 102 105 106 81 104 103", "80 83 84 94 82 108 97 101 95 90 107"},
    {&kMotionAppearance, 79, "5", "79 83 108", "80 84 85 86 87 88 89 94 82 98 96 99 97 101 95 100 91 92 93 90 102 105 106 81 104 103 107"},
    {&kEmitterAppearance, 7, "baseline", nullptr, "18 19 20 40 41 49 69 64 9"},
    {&kEmitterAppearance, 7, "1", "7 8 10 11 12 28 14 16 15 17 24 90 21 22 23", "18 19 20 40 41 49 69 64 9"},
    {&kEmitterAppearance, 7, "2, 3", "7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20", "40 41 49 69 64 9"},
    {&kEmitterAppearance, 7, "4", "7 8 10 11 12 28 14 16 15 17 24 90 20 64", "40 41 49 69 18 19 9 21 22 23"},
    {&kEmitterAppearance, 7, "5", "7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 20 64 49 57 51", "40 41 18 19 69 50 59 60 9"},
    {&kEmitterAppearance, 7, "6", "7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20 41", "40 49 69 64 9"},
    {&kEmitterAppearance, 7, "7", "7 8 9 10 11 12 28 14 16 15 17 24 90", "40 41 49 69 64 18 19 20 21 22 23"},
    {&kEmitterAppearance, 7, "8", "7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20 40", "41 49 69 64 9"},
    {&kEmitterAppearance, 7, "9", "7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 69", "40 41 49 64 9 19 20"},
    {&kEmitterAppearance, 7, "10", "7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 9 49 50", "41 40 69 18 19 20 57 51 59 60 64"},
    {&kEmitterAppearance, 7, "11", "7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 64 9 49 59 50", "41 40 69 18 19 20 57 51 60"},
    {&kParticleAppearance, 7, "baseline", nullptr, "30 46 12"},
    {&kParticleAppearance, 7, "1", "", "30 46 71 12"},
    {&kParticleAppearance, 7, "2", "30 12", "46 71"},
    {&kParticleAppearance, 7, "3", "71", "30 46 12"},
    {&kParticleAppearance, 7, "4", "30 46 12", "71"},
    {&kParticleAppearance, 7, "5, 6", "30 12", "46 71"},
    {&kAuxilaryAppearance, 7, "baseline", "29 8 10 11 12 28 14 16 15 17 24 90", "7 21 22 23 18 19 20 40 41 49 69 64 9"},
    {&kAuxilaryAppearance, 7, "1", "29 7 8 10 11 12 28 14 16 15 17 24 90", "21 22 23 18 19 20 40 41 49 69 64 9"},
    {&kAuxilaryAppearance, 7, "2, 3", "29 7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20", "40 41 49 69 64 9"},
    {&kAuxilaryAppearance, 7, "4, 5", "29 7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20 64 9", "40 41 49 69"},
    {&kAuxilaryAppearance, 7, "6", "29 7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20 41", "40 49 69 64 9"},
    {&kAuxilaryAppearance, 7, "7", "29 7 8 9 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20", "40 41 49 69 64"},
    {&kAuxilaryAppearance, 7, "8", "29 7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20 40", "41 49 69 64 9"},
    {&kAuxilaryAppearance, 7, "9", "29 7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20 69", "40 41 49 64 9"},
    {&kAuxilaryAppearance, 7, "10, 11", "29 7 8 10 11 12 28 14 16 15 17 24 90 21 22 23 18 19 20 64 9 49", "41 40 69"},
    {&kPhysicsForcesAppearance, 7, "baseline", nullptr, "22 23 24 10 11 14 9 18 12 8 15 16 26 25 29 30 31 32 35 34 33 36 37 38 39 40 27 28 41 42 43 44 45 46"},
    {&kPhysicsForcesAppearance, 7, "1", "19 20 21 13 17", "22 23 24 10 11 14 9 18 12 8 15 16 26 25 29 30 31 32 35 34 33 36 37 38 39 40 27 28 41 42 43 44 45 46"},
    {&kPhysicsForcesAppearance, 7, "2", "13 17 10 11 14 9 18 12 8 15 16", "19 20 21 22 23 24 26 25 29 30 31 32 35 34 33 36 37 38 39 40 27 28 41 42 43 44 45 46"},
    {&kPhysicsForcesAppearance, 7, "3", "26 25 29 30 31 32 35 34 33 36 37 38 39 40 27 28 41 42", "19 20 21 22 23 24 13 17 10 11 14 9 18 12 8 15 16 43 44 45 46"},
    {&kPhysicsForcesAppearance, 7, "4", "13 17 14 12 43 44 45 46", "10 11 8 15 16 9 18 19 20 21 22 23 24 26 25 29 30 31 32 35 34 33 36 37 38 39 40 27 28 41 42"},
    {&kModelDeformAppearance, 7, "1", "33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48", "9, 10, 22, 23, 24, 30, 11, 32, 12, 29, 21, 31, 28, 13, 15, 17, 20, 14, 25, 26, 27, 18, 8, 16, 19, 51, 52, 53, 54, 55, 56, 57, 58, 59"},
    {&kModelDeformAppearance, 7, "2", "9, 10, 51, 52, 53, 54, 55, 56, 57, 58, 59", "22, 23, 24, 30, 11, 32, 21, 31, 29, 12, 8, 25, 26, 27, 28, 33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48, 13, 15, 17, 20, 14, 18, 16, 19"},
    {&kModelDeformAppearance, 7, "3", "9, 10, 22, 23, 24, 30, 11, 32, 29, 21, 31", "12, 8, 25, 26, 27, 28, 33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48, 13, 15, 17, 20, 14, 18, 16, 19, 51, 52, 53, 54, 55, 56, 57, 58, 59"},
    {&kModelDeformAppearance, 7, "4, 5, 6", "9, 10, 22, 23, 24, 11, 12, 29, 21, 31, 28, 25, 26, 27, 8", "32, 30, 33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48, 13, 15, 17, 20, 14, 18, 16, 19, 51, 52, 53, 54, 55, 56, 57, 58, 59"},
    {&kModelDeformAppearance, 7, "7", "9, 10, 11, 32, 13, 15, 17, 20, 14, 22, 23, 24, 25, 26, 27, 18, 16, 19, 21", "12, 29, 21, 28, 25, 26, 27, 8, 30, 33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48, 51, 52, 53, 54, 55, 56, 57, 58, 59"},
    {&kModelDeformAppearance, 7, "baseline", nullptr, "9, 10, 22, 23, 24, 30, 11, 32, 12, 29, 21, 31, 28, 13, 15, 17, 20, 14, 25, 26, 27, 18, 8, 16, 19, 51, 52, 53, 54, 55, 56, 57, 58, 59"},
    {&kReplicatorEmitterAppearance, 29, "2", "70", "93, 88, 61, 34"},
    {&kReplicatorEmitterAppearance, 29, "3", "61", "93, 88, 70, 34"},
    {&kReplicatorEmitterAppearance, 29, "5", "88", "93, 70, 61, 34"},
    {&kReplicatorEmitterAppearance, 29, "6, 7", "34", "93, 70, 61, 88"},
    {&kReplicatorEmitterAppearance, 29, "9", "93", "70, 61, 88, 34"},
    {&kReplicatorEmitterAppearance, 29, "1, 4, 8", "", "93, 88, 70, 61, 34"},
    {&kReplicatorEmitterAppearance, 29, "baseline", nullptr, "93, 88, 70, 61, 34"},
};
// clang-format on

// Each row's lists come out in table order with a closing 0; the baseline leaves the show list
// alone unless the row names one.
TEST(NodeAppearanceTables, RowsGiveTheirLists) {
    for (const AppearanceCase& c : kAppearanceCases) {
        const bool baseline = std::strcmp(c.values, "baseline") == 0;
        const std::vector<A_long> values = baseline ? std::vector<A_long>{0} : Numbers(c.values);
        for (A_long value : values) {
            std::vector<A_long> show(kNodeAppearanceListRoom, kUntouched),
                hide(kNodeAppearanceListRoom, kUntouched);
            const A_long index = baseline ? kNodeAppearanceBaseline : c.popup;
            EXPECT_TRUE(NodeAppearanceFill(*c.table, index, value, show.data(), hide.data()));
            SCOPED_TRACE(testing::Message() << "popup " << c.popup << " value " << c.values);
            if (c.show == nullptr)
                EXPECT_EQ(show, std::vector<A_long>(kNodeAppearanceListRoom, kUntouched));
            else
                EXPECT_EQ(ListOf(show), Numbers(c.show));
            EXPECT_EQ(ListOf(hide), Numbers(c.hide));
        }
    }
}

// Every popup value from 1 to the last one the table names has a row; 0, the value after the last,
// and any other parameter index write nothing.
TEST(NodeAppearanceTables, OtherQueriesWriteNothing) {
    struct Range {
        const NodeAppearanceTable* table;
        A_long popup, first, last;
        std::vector<A_long> missing; // values inside the range without a row
    };
    const Range ranges[] = {
        {&kEmitterAppearance, 7, 1, 11, {}},    {&kAuxilaryAppearance, 7, 1, 11, {}},
        {&kParticleAppearance, 7, 1, 6, {}},    {&kFieldsAppearance, 7, 1, 11, {}},
        {&kMotionAppearance, 79, 1, 5, {}},     {&kPhysicsForcesAppearance, 7, 1, 4, {}},
        {&kModelDeformAppearance, 7, 1, 7, {}}, {&kReplicatorEmitterAppearance, 29, 1, 9, {}},
    };
    for (const Range& r : ranges) {
        const NodeAppearanceTable& t = *r.table;
        EXPECT_EQ(t.popupIndex, r.popup);
        auto Touches = [&](A_long index, A_long value) {
            std::vector<A_long> show(kNodeAppearanceListRoom, kUntouched),
                hide(kNodeAppearanceListRoom, kUntouched);
            const bool answered = NodeAppearanceFill(t, index, value, show.data(), hide.data());
            const bool untouched = show[0] == kUntouched && hide[0] == kUntouched;
            EXPECT_NE(answered, untouched) << index << " " << value;
            return answered;
        };
        for (A_long v = r.first; v <= r.last; ++v)
            EXPECT_TRUE(Touches(r.popup, v)) << r.popup << " " << v;
        EXPECT_FALSE(Touches(r.popup, 0));
        EXPECT_FALSE(Touches(r.popup, r.last + 1));
        EXPECT_FALSE(Touches(r.popup, -1));
        EXPECT_FALSE(Touches(r.popup, 1000));
        EXPECT_FALSE(Touches(r.popup + 1, 1));
        EXPECT_FALSE(Touches(kNodeAppearanceBaseline + 1, 0));
    }
}

// A list longer than the caller's room is cut to room - 1 indices and its closing 0.
TEST(NodeAppearanceTables, ListsStayInsideTheRoom) {
    A_long show[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    A_long hide[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_TRUE(NodeAppearanceFill(kEmitterAppearance, 7, 1, show, hide, 3));
    EXPECT_EQ(std::vector<A_long>(show, show + 4), (std::vector<A_long>{7, 8, 0, kUntouched}));
    EXPECT_EQ(std::vector<A_long>(hide, hide + 4), (std::vector<A_long>{18, 19, 0, kUntouched}));
    EXPECT_TRUE(NodeAppearanceFill(kEmitterAppearance, 7, 1, nullptr, hide, 1));
    EXPECT_EQ(hide[0], 0);
}

struct RegistrationCase {
    const char* className;
    const char* indices;
};

// clang-format off
const RegistrationCase kRegistrationCases[] = {
    {"ForcesNode", "7 8 10 11 12 17 13 14 9 15"},
    {"FieldsNode", "66 78 31 44 45 52 53 60 7 8 9 11 12 41 32 33 34 13 47 46 48 50 51 49 61 62 63 64 65 14 15 16 38 40 42 39 57 58 59 54 55 56 35 36 37 43 68 69 70 71 72 73 77 76 75 17 30 23 24 20 21 26 27 18 25 19 28 22 29 10"},
    {"ReplicatorEmitterNode", "29 30 31 107 32 33 36 37 38 42 43 44 39 40 41 52 53 55 54 60 56 57 58 65 66 62 63 64 67 68 74 75 76 71 72 73 77 79 87 70 78 61 69 35 50 51 59 80 82 83 84 85 112 131 114 109 115 46 118 116 117 119 86 110 108 127 130 129 126 88 92 89 90 91 93 105 94 96 95 97 98 99 101 100 102 103 104 120 125 121 122 124 123 34 45 47 48 49 106 111 113 128 81"},
    {"TransformNode", "16 17 18 19 20 24 25 26 21 22 23 27 28"},
    {"ForcesNodeTurbulence", "19 20 21 22 23 24 25 26 32 29 30 33 34 35 37 27 28 38 39 40 36 31 41 42"},
    {"LightsNode", "7 8 9 10 11 12 13 14"},
    {"MotionNode", "79 80 85 86 87 88 89 94 83 108 96 98 99 100 97 95 101 91 92 93 82 102 105 106 81 104 103 107"},
    {"ModelDeformNode", "21 31 7 9 10 30 22 23 24 11 32 12 28 29 25 26 27 13 20 15 17 18 14 16 19 8 33 34 35 36 37 38 39 40 41 42 44 45 46 47 43 49 50 48 51 52 53 57 58 59 54 55 56"},
    {"PhysicsForcesNode", "7 19 20 21 22 23 24 13 10 11 14 15 16 17 18 9 12 8 25 26 27 28 29 30 31 32 33 34 35 37 38 39 40 36 41 42 43 44 45 46"},
    {"PhysicsParamsNode", "7 8 9 11 13 15 12 10 17 14 16"},
    {"ReplicatorNode", "7 8 9 10 11 12 14 13 15"},
    {"ParticleNode", "10 25 26 29 30 45 46 51 52 58 59 70 71 75 7 8 9 11 12 14 15 13 27 16 17 28 19 20 18 22 23 31 32 33 34 35 36 37 38 39 40 41 44 42 43 24 47 48 49 50 68 53 54 55 56 57 60 69 61 63 62 64 65 66 67 72 73 74 76 77"},
    {"MaterialNode", "7 33 8 15 11 9 10 14 12 13 26 16 19 17 18 20 23 21 22 24 27 25 32 28 31 29 30"},
    {"EmitterNode", "41 48 49 63 7 8 9 10 11 12 13 21 22 23 18 19 20 28 14 16 15 17 24 90 43 44 45 46 47 42 40 50 59 60 61 62 69 71 72 73 74 75 76 77 79 78 80 81 85 70 86 89 64 65 66 67 52 68 51 54 55 56 57 58 25 26 27 87 88 82 83 84"},
    {"AuxilaryNode", "29 39 33 38 30 31 32 37 34 35 36"},
    {"SplitterNode", "7 8"},
    {"ModelNode", "39 57 46 47 10 11 15 48 49 50 41 42 43 44 45 30 33 32 29 36 35 37 34 54 55 31 7 18 19 20 21 22 23 24 8 26 27 17 28 12 13 9 16 51 40 14 52 53 56"},
    {"UIGroupNode", "7 8"},
    {"OverrideNode", "8 31 7 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 25 26 27 28 29 24 30"},
};
// clang-format on

std::vector<A_long> IndicesOf(const NodeParamList& list) {
    std::vector<A_long> out;
    for (const NodeParamEntry& e : list.entries)
        out.push_back(e.index);
    return out;
}

// Each kind registers its indices in its order; unknown classes have no list.
TEST(NodeParamTables, KindsRegisterTheirIndicesInOrder) {
    EXPECT_EQ(kNodeParamLists.size(), std::size(kRegistrationCases));
    for (const RegistrationCase& c : kRegistrationCases) {
        const NodeParamList* list = FindNodeParamList(c.className);
        ASSERT_NE(list, nullptr) << c.className;
        EXPECT_EQ(IndicesOf(*list), Numbers(c.indices)) << c.className;
        EXPECT_LE(list->entries.size(), std::size_t(120)) << c.className;
    }
    EXPECT_EQ(FindNodeParamList("NoSuchNode"), nullptr);
    EXPECT_EQ(FindNodeParamList(nullptr), nullptr);
    EXPECT_EQ(FindNodeParamList("EmitterNode")->entries.size(), 72u);
    EXPECT_EQ(FindNodeParamList("AuxilaryNode")->entries.size(), 11u);
}

// The emitter links its type and emitting type, and gives 9, 10, 11, 12, 16, 65 and 70 to 88 a
// destination; the auxiliary registers its own eleven plainly.
TEST(NodeParamTables, EmitterRegistrationForms) {
    for (const NodeParamEntry& e : FindNodeParamList("EmitterNode")->entries) {
        NodeParamForm expected = NodeParamForm::plain;
        if (e.index == 7 || e.index == 8)
            expected = NodeParamForm::linked;
        else if (e.index == 9 || e.index == 10 || e.index == 11 || e.index == 12 || e.index == 16 ||
                 e.index == 65 || (e.index >= 70 && e.index <= 88))
            expected = NodeParamForm::destination;
        EXPECT_EQ(e.form, expected) << e.index;
    }
    for (const NodeParamEntry& e : FindNodeParamList("AuxilaryNode")->entries)
        EXPECT_EQ(e.form, NodeParamForm::plain) << e.index;
}

// Every kind whose controls build exists reads only parameters of that build, its popup is a popup
// there, and its lists name only parameters of the build.
TEST(NodeParamTables, IndicesExistInTheKindsControlsBuild) {
    struct KindTables {
        const char* className;
        const NodeAppearanceTable* appearance; // null: none
    };
    const KindTables kinds[] = {
        {"EmitterNode", &kEmitterAppearance},
        {"AuxilaryNode", &kAuxilaryAppearance},
        {"ParticleNode", &kParticleAppearance},
        {"ForcesNode", nullptr},
        {"ForcesNodeTurbulence", nullptr},
        {"FieldsNode", &kFieldsAppearance},
        {"MotionNode", &kMotionAppearance},
        {"TransformNode", nullptr},
        {"ReplicatorNode", nullptr},
        {"ReplicatorEmitterNode", &kReplicatorEmitterAppearance},
        {"ModelDeformNode", &kModelDeformAppearance},
        {"PhysicsForcesNode", &kPhysicsForcesAppearance},
    };
    for (const KindTables& k : kinds) {
        SCOPED_TRACE(k.className);
        const NodeKindEntry* kind = FindNodeKind(k.className);
        ASSERT_NE(kind, nullptr);
        const ControlsBuild* build = BuildOfMatchName(kind->matchName);
        ASSERT_NE(build, nullptr) << kind->matchName;
        auto InBuild = [&](A_long index) { return index >= 7 && index < build->paramCount; };
        for (const NodeParamEntry& e : FindNodeParamList(k.className)->entries)
            EXPECT_TRUE(InBuild(e.index)) << e.index;
        if (std::strcmp(k.className, "AuxilaryNode") == 0) {
            for (const NodeParamEntry& e : FindNodeParamList("EmitterNode")->entries)
                EXPECT_TRUE(InBuild(e.index)) << e.index;
        }
        if (k.appearance == nullptr)
            continue;
        const NodeAppearanceTable& t = *k.appearance;
        ASSERT_TRUE(InBuild(t.popupIndex));
        EXPECT_EQ(build->params[std::size_t(t.popupIndex - 7)].type, PF_Param_POPUP);
        auto AllIn = [&](std::span<const A_long> list) {
            for (A_long index : list)
                EXPECT_TRUE(InBuild(index)) << index;
        };
        AllIn(t.baselineShow);
        AllIn(t.baselineHide);
        for (const NodeAppearanceRow& row : t.rows) {
            AllIn(row.show);
            AllIn(row.hide);
        }
    }
}

} // namespace
