#include "nodes/tables/NodeAppearanceTables.h"

namespace {

// Writes `list` and a closing 0 into `out` (room entries at most).
void WriteList(std::span<const A_long> list, A_long* out, std::size_t room) {
    if (out == nullptr || room == 0)
        return;
    std::size_t n = 0;
    for (; n < list.size() && n + 1 < room; ++n)
        out[n] = list[n];
    out[n] = 0;
}

namespace emitter {
// clang-format off
constexpr A_long kBaselineHide[] = {18, 19, 20, 40, 41, 49, 69, 64, 9};
constexpr A_long kShow1[] = {7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23};
constexpr A_long kHide1[] = {18, 19, 20, 40, 41, 49, 69, 64, 9};
constexpr A_long kShow2_3[] = {7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20};
constexpr A_long kHide2_3[] = {40, 41, 49, 69, 64, 9};
constexpr A_long kShow4[] = {7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 20, 64};
constexpr A_long kHide4[] = {40, 41, 49, 69, 18, 19, 9, 21, 22, 23};
constexpr A_long kShow5[] = {7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 20, 64, 49, 57, 51};
constexpr A_long kHide5[] = {40, 41, 18, 19, 69, 50, 59, 60, 9};
constexpr A_long kShow6[] = {7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20, 41};
constexpr A_long kHide6[] = {40, 49, 69, 64, 9};
constexpr A_long kShow7[] = {7, 8, 9, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90};
constexpr A_long kHide7[] = {40, 41, 49, 69, 64, 18, 19, 20, 21, 22, 23};
constexpr A_long kShow8[] = {7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20, 40};
constexpr A_long kHide8[] = {41, 49, 69, 64, 9};
constexpr A_long kShow9[] = {7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 69};
constexpr A_long kHide9[] = {40, 41, 49, 64, 9, 19, 20};
constexpr A_long kShow10[] = {7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 9, 49, 50};
constexpr A_long kHide10[] = {41, 40, 69, 18, 19, 20, 57, 51, 59, 60, 64};
constexpr A_long kShow11[] = {7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 64, 9, 49, 59, 50};
constexpr A_long kHide11[] = {41, 40, 69, 18, 19, 20, 57, 51, 60};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2, 3}), kShow2_3, kHide2_3},
    {NodeAppearanceValues({4}), kShow4, kHide4},
    {NodeAppearanceValues({5}), kShow5, kHide5},
    {NodeAppearanceValues({6}), kShow6, kHide6},
    {NodeAppearanceValues({7}), kShow7, kHide7},
    {NodeAppearanceValues({8}), kShow8, kHide8},
    {NodeAppearanceValues({9}), kShow9, kHide9},
    {NodeAppearanceValues({10}), kShow10, kHide10},
    {NodeAppearanceValues({11}), kShow11, kHide11},
};
// clang-format on
} // namespace emitter

namespace auxilary {
// clang-format off
constexpr A_long kBaselineShow[] = {29, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90};
constexpr A_long kBaselineHide[] = {7, 21, 22, 23, 18, 19, 20, 40, 41, 49, 69, 64, 9};
constexpr A_long kShow1[] = {29, 7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90};
constexpr A_long kHide1[] = {21, 22, 23, 18, 19, 20, 40, 41, 49, 69, 64, 9};
constexpr A_long kShow2_3[] = {29, 7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20};
constexpr A_long kHide2_3[] = {40, 41, 49, 69, 64, 9};
constexpr A_long kShow4_5[] = {29, 7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20, 64, 9};
constexpr A_long kHide4_5[] = {40, 41, 49, 69};
constexpr A_long kShow6[] = {29, 7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20, 41};
constexpr A_long kHide6[] = {40, 49, 69, 64, 9};
constexpr A_long kShow7[] = {29, 7, 8, 9, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20};
constexpr A_long kHide7[] = {40, 41, 49, 69, 64};
constexpr A_long kShow8[] = {29, 7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20, 40};
constexpr A_long kHide8[] = {41, 49, 69, 64, 9};
constexpr A_long kShow9[] = {29, 7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20, 69};
constexpr A_long kHide9[] = {40, 41, 49, 64, 9};
constexpr A_long kShow10_11[] = {29, 7, 8, 10, 11, 12, 28, 14, 16, 15, 17, 24, 90, 21, 22, 23, 18, 19, 20, 64, 9, 49};
constexpr A_long kHide10_11[] = {41, 40, 69};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2, 3}), kShow2_3, kHide2_3},
    {NodeAppearanceValues({4, 5}), kShow4_5, kHide4_5},
    {NodeAppearanceValues({6}), kShow6, kHide6},
    {NodeAppearanceValues({7}), kShow7, kHide7},
    {NodeAppearanceValues({8}), kShow8, kHide8},
    {NodeAppearanceValues({9}), kShow9, kHide9},
    {NodeAppearanceValues({10, 11}), kShow10_11, kHide10_11},
};
// clang-format on
} // namespace auxilary

namespace particle {
// clang-format off
constexpr A_long kBaselineHide[] = {30, 46, 12};
constexpr A_long kHide1[] = {30, 46, 71, 12};
constexpr A_long kShow2[] = {30, 12};
constexpr A_long kHide2[] = {46, 71};
constexpr A_long kShow3[] = {71};
constexpr A_long kHide3[] = {30, 46, 12};
constexpr A_long kShow4[] = {30, 46, 12};
constexpr A_long kHide4[] = {71};
constexpr A_long kShow5_6[] = {30, 12};
constexpr A_long kHide5_6[] = {46, 71};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), {}, kHide1},
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({4}), kShow4, kHide4},
    {NodeAppearanceValues({5, 6}), kShow5_6, kHide5_6},
};
// clang-format on
} // namespace particle

namespace fields {
// clang-format off
constexpr A_long kBaselineHide[] = {14, 15, 16, 63, 64, 61, 62, 65, 17, 66, 43, 38, 10};
constexpr A_long kShow1_2[] = {7, 8, 9, 11, 12, 32, 33, 34, 35, 36, 37, 41, 13, 46, 47, 49, 48, 50, 51, 39, 54, 55, 56, 57, 58, 59, 42, 53, 45};
constexpr A_long kHide1_2[] = {14, 15, 16, 69, 63, 64, 61, 62, 43, 38, 17, 10, 65};
constexpr A_long kShow3_4[] = {7, 8, 9, 11, 12, 32, 35, 36, 37, 13, 47, 49, 48, 50, 51, 39, 54, 55, 56, 57, 58, 59, 38, 45};
constexpr A_long kHide3_4[] = {14, 15, 16, 42, 66, 63, 64, 51, 61, 62, 33, 34, 53, 43, 46, 41, 17, 10};
constexpr A_long kShow5[] = {7, 8, 9, 11, 12, 13, 54, 55, 56, 42, 53};
constexpr A_long kHide5[] = {14, 15, 16, 63, 64, 51, 61, 62, 66, 43, 38, 39, 41, 57, 58, 59, 46, 47, 49, 48, 50, 51, 32, 33, 34, 35, 36, 37, 45, 17, 10};
constexpr A_long kShow6[] = {7, 8, 9, 43, 11, 12, 32, 33, 34, 35, 36, 37, 41, 13, 46, 47, 49, 48, 50, 51, 39, 54, 55, 56, 57, 58, 59, 66, 53, 45};
constexpr A_long kHide6[] = {14, 15, 16, 42, 63, 64, 51, 61, 62, 38, 17, 10};
constexpr A_long kShow7[] = {7, 8, 9, 11, 12, 35, 36, 37, 13, 54, 55, 56, 42, 14, 38};
constexpr A_long kHide7[] = {15, 16, 66, 63, 64, 51, 61, 62, 43, 57, 58, 59, 39, 49, 48, 50, 51, 46, 47, 43, 39, 32, 33, 34, 41, 53, 45, 17, 10};
constexpr A_long kShow8[] = {7, 8, 9, 11, 12, 13, 35, 36, 37, 54, 55, 56, 42, 15, 38};
constexpr A_long kHide8[] = {14, 16, 66, 63, 64, 51, 61, 62, 43, 57, 58, 59, 39, 49, 48, 50, 51, 46, 47, 39, 32, 33, 34, 41, 53, 45, 17, 10};
constexpr A_long kShow9[] = {7, 8, 9, 11, 12, 32, 13, 35, 36, 37, 39, 54, 55, 56, 42, 16, 38, 10};
constexpr A_long kHide9[] = {14, 15, 63, 64, 51, 61, 62, 43, 57, 58, 59, 39, 49, 48, 50, 51, 46, 47, 66, 33, 34, 41, 53, 45, 17};
constexpr A_long kShow10[] = {7, 8, 9, 43, 11, 12, 32, 33, 34, 35, 36, 37, 41, 13, 61, 62, 63, 64, 65, 39, 54, 55, 56, 57, 58, 59, 38};
constexpr A_long kHide10[] = {14, 15, 16, 42, 46, 47, 49, 48, 50, 51, 66, 43, 39, 17, 10};
constexpr A_long kShow11[] = {7, 8, 9, 11, 12, 32, 33, 34, 13, 46, 47, 49, 48, 50, 51, 42, 17, 35, 36, 37, 45};
constexpr A_long kHide11[] = {14, 15, 16, 63, 64, 61, 62, 66, 43, 53, 38, 39, 41, 43, 10};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1, 2}), kShow1_2, kHide1_2},
    {NodeAppearanceValues({3, 4}), kShow3_4, kHide3_4},
    {NodeAppearanceValues({5}), kShow5, kHide5},
    {NodeAppearanceValues({6}), kShow6, kHide6},
    {NodeAppearanceValues({7}), kShow7, kHide7},
    {NodeAppearanceValues({8}), kShow8, kHide8},
    {NodeAppearanceValues({9}), kShow9, kHide9},
    {NodeAppearanceValues({10}), kShow10, kHide10},
    {NodeAppearanceValues({11}), kShow11, kHide11},
};
// clang-format on
} // namespace fields

namespace motion {
// clang-format off
constexpr A_long kBaselineHide[] = {80, 84, 85, 86, 87, 88, 89, 82, 98, 96, 99, 97, 100, 91, 92, 93, 90, 102, 105, 106, 81, 104};
constexpr A_long kShow1[] = {79, 83, 94, 108, 107, 101, 95, 103};
constexpr A_long kHide1[] = {80, 84, 85, 86, 87, 88, 89, 82, 98, 96, 99, 97, 100, 91, 92, 93, 90, 102, 105, 106, 81, 104};
constexpr A_long kShow2[] = {79, 80, 85, 86, 87, 88, 89, 94, 108, 95, 91, 92, 93};
constexpr A_long kHide2[] = {83, 84, 82, 98, 96, 99, 97, 101, 100, 90, 102, 105, 106, 81, 104, 103, 107};
constexpr A_long kShow3[] = {79, 80, 85, 86, 87, 88, 89, 94, 82, 98, 96, 99, 97, 95};
constexpr A_long kHide3[] = {83, 84, 108, 101, 100, 91, 92, 93, 90, 102, 105, 106, 81, 104, 103, 107};
constexpr A_long kShow4[] = {79, 85, 86, 87, 88, 89, 98, 96, 99, 100, 91, 92, 93, 102, 105, 106, 81, 104, 103};
constexpr A_long kHide4[] = {80, 83, 84, 94, 82, 108, 97, 101, 95, 90, 107};
constexpr A_long kShow5[] = {79, 83, 108};
constexpr A_long kHide5[] = {80, 84, 85, 86, 87, 88, 89, 94, 82, 98, 96, 99, 97, 101, 95, 100, 91, 92, 93, 90, 102, 105, 106, 81, 104, 103, 107};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({4}), kShow4, kHide4},
    {NodeAppearanceValues({5}), kShow5, kHide5},
};
// clang-format on
} // namespace motion

namespace physicsforces {
// clang-format off
constexpr A_long kBaselineHide[] = {22, 23, 24, 10, 11, 14, 9, 18, 12, 8, 15, 16, 26, 25, 29, 30, 31, 32, 35, 34, 33, 36, 37, 38, 39, 40, 27, 28, 41, 42, 43, 44, 45, 46};
constexpr A_long kShow1[] = {19, 20, 21, 13, 17};
constexpr A_long kHide1[] = {22, 23, 24, 10, 11, 14, 9, 18, 12, 8, 15, 16, 26, 25, 29, 30, 31, 32, 35, 34, 33, 36, 37, 38, 39, 40, 27, 28, 41, 42, 43, 44, 45, 46};
constexpr A_long kShow2[] = {13, 17, 10, 11, 14, 9, 18, 12, 8, 15, 16};
constexpr A_long kHide2[] = {19, 20, 21, 22, 23, 24, 26, 25, 29, 30, 31, 32, 35, 34, 33, 36, 37, 38, 39, 40, 27, 28, 41, 42, 43, 44, 45, 46};
constexpr A_long kShow3[] = {26, 25, 29, 30, 31, 32, 35, 34, 33, 36, 37, 38, 39, 40, 27, 28, 41, 42};
constexpr A_long kHide3[] = {19, 20, 21, 22, 23, 24, 13, 17, 10, 11, 14, 9, 18, 12, 8, 15, 16, 43, 44, 45, 46};
constexpr A_long kShow4[] = {13, 17, 14, 12, 43, 44, 45, 46};
constexpr A_long kHide4[] = {10, 11, 8, 15, 16, 9, 18, 19, 20, 21, 22, 23, 24, 26, 25, 29, 30, 31, 32, 35, 34, 33, 36, 37, 38, 39, 40, 27, 28, 41, 42};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({4}), kShow4, kHide4},
};
// clang-format on
} // namespace physicsforces

namespace modeldeform {
// clang-format off
constexpr A_long kBaselineHide[] = {9, 10, 22, 23, 24, 30, 11, 32, 12, 29, 21, 31, 28, 13, 15, 17, 20, 14, 25, 26, 27, 18, 8, 16, 19, 51, 52, 53, 54, 55, 56, 57, 58, 59};
constexpr A_long kShow1[] = {33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48};
constexpr A_long kHide1[] = {9, 10, 22, 23, 24, 30, 11, 32, 12, 29, 21, 31, 28, 13, 15, 17, 20, 14, 25, 26, 27, 18, 8, 16, 19, 51, 52, 53, 54, 55, 56, 57, 58, 59};
constexpr A_long kShow2[] = {9, 10, 51, 52, 53, 54, 55, 56, 57, 58, 59};
constexpr A_long kHide2[] = {22, 23, 24, 30, 11, 32, 21, 31, 29, 12, 8, 25, 26, 27, 28, 33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48, 13, 15, 17, 20, 14, 18, 16, 19};
constexpr A_long kShow3[] = {9, 10, 22, 23, 24, 30, 11, 32, 29, 21, 31};
constexpr A_long kHide3[] = {12, 8, 25, 26, 27, 28, 33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48, 13, 15, 17, 20, 14, 18, 16, 19, 51, 52, 53, 54, 55, 56, 57, 58, 59};
constexpr A_long kShow4_5_6[] = {9, 10, 22, 23, 24, 11, 12, 29, 21, 31, 28, 25, 26, 27, 8};
constexpr A_long kHide4_5_6[] = {32, 30, 33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48, 13, 15, 17, 20, 14, 18, 16, 19, 51, 52, 53, 54, 55, 56, 57, 58, 59};
constexpr A_long kShow7[] = {9, 10, 11, 32, 13, 15, 17, 20, 14, 22, 23, 24, 25, 26, 27, 18, 16, 19, 21};
constexpr A_long kHide7[] = {12, 29, 21, 28, 25, 26, 27, 8, 30, 33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48, 51, 52, 53, 54, 55, 56, 57, 58, 59};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({4, 5, 6}), kShow4_5_6, kHide4_5_6},
    {NodeAppearanceValues({7}), kShow7, kHide7},
};
// clang-format on
} // namespace modeldeform

namespace replicatoremitter {
// clang-format off
constexpr A_long kBaselineHide[] = {93, 88, 70, 61, 34};
constexpr A_long kShow2[] = {70};
constexpr A_long kHide2[] = {93, 88, 61, 34};
constexpr A_long kShow3[] = {61};
constexpr A_long kHide3[] = {93, 88, 70, 34};
constexpr A_long kShow5[] = {88};
constexpr A_long kHide5[] = {93, 70, 61, 34};
constexpr A_long kShow6_7[] = {34};
constexpr A_long kHide6_7[] = {93, 70, 61, 88};
constexpr A_long kShow9[] = {93};
constexpr A_long kHide9[] = {70, 61, 88, 34};
constexpr A_long kHide1_4_8[] = {93, 88, 70, 61, 34};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({5}), kShow5, kHide5},
    {NodeAppearanceValues({6, 7}), kShow6_7, kHide6_7},
    {NodeAppearanceValues({9}), kShow9, kHide9},
    {NodeAppearanceValues({1, 4, 8}), {}, kHide1_4_8},
};
// clang-format on
} // namespace replicatoremitter

namespace model {
// clang-format off
// Model type: the section of the chosen source shows, the other two hide.
constexpr A_long kBaselineHide[] = {17, 29};
constexpr A_long kShowFile[] = {9};
constexpr A_long kHideFile[] = {17, 29};
constexpr A_long kShowPrimitive[] = {17};
constexpr A_long kHidePrimitive[] = {9, 29};
constexpr A_long kShowExtrusion[] = {29};
constexpr A_long kHideExtrusion[] = {9, 17};
constexpr NodeAppearanceRow kTypeRows[] = {
    {NodeAppearanceValues({1}), kShowFile, kHideFile},
    {NodeAppearanceValues({2}), kShowPrimitive, kHidePrimitive},
    {NodeAppearanceValues({3}), kShowExtrusion, kHideExtrusion},
};
// Primitive type: box, sphere, plane, torus, cylinder.
constexpr A_long kShowBox[] = {19, 20, 21, 22, 23, 24, 26, 27};
constexpr A_long kShowSphere[] = {19, 22, 23};
constexpr A_long kHideSphere[] = {20, 21, 24, 26, 27};
constexpr A_long kShowPlaneTorus[] = {19, 20, 22, 23};
constexpr A_long kHidePlaneTorus[] = {21, 24, 26, 27};
constexpr A_long kShowCylinder[] = {19, 20, 22, 23};
constexpr A_long kHideCylinder[] = {24, 26, 27, 21};
constexpr NodeAppearanceRow kPrimitiveRows[] = {
    {NodeAppearanceValues({1}), kShowBox, {}},
    {NodeAppearanceValues({2}), kShowSphere, kHideSphere},
    {NodeAppearanceValues({3, 4}), kShowPlaneTorus, kHidePlaneTorus},
    {NodeAppearanceValues({5}), kShowCylinder, kHideCylinder},
};
// clang-format on
} // namespace model

} // namespace

const NodeAppearanceTable kEmitterAppearance{7, false, {}, emitter::kBaselineHide, emitter::kRows};
const NodeAppearanceTable kAuxilaryAppearance{7, true, auxilary::kBaselineShow, auxilary::kBaselineHide,
                                              auxilary::kRows};
const NodeAppearanceTable kParticleAppearance{7, false, {}, particle::kBaselineHide, particle::kRows};
const NodeAppearanceTable kFieldsAppearance{7, false, {}, fields::kBaselineHide, fields::kRows};
const NodeAppearanceTable kMotionAppearance{79, false, {}, motion::kBaselineHide, motion::kRows};
const NodeAppearanceTable kPhysicsForcesAppearance{
    7, false, {}, physicsforces::kBaselineHide, physicsforces::kRows};
const NodeAppearanceTable kModelDeformAppearance{
    7, false, {}, modeldeform::kBaselineHide, modeldeform::kRows};
const NodeAppearanceTable kReplicatorEmitterAppearance{
    29, false, {}, replicatoremitter::kBaselineHide, replicatoremitter::kRows};

const NodeAppearanceTable kModelTypeAppearance{7, false, {}, model::kBaselineHide, model::kTypeRows};
const NodeAppearanceTable kModelPrimitiveAppearance{18, false, {}, {}, model::kPrimitiveRows};

bool NodeAppearanceFill(const NodeAppearanceTable& table, A_long index, A_long value, A_long* show,
                        A_long* hide, std::size_t room) {
    if (index == kNodeAppearanceBaseline) {
        if (table.baselineWritesShow)
            WriteList(table.baselineShow, show, room);
        WriteList(table.baselineHide, hide, room);
        return true;
    }
    if (index != table.popupIndex || value < 1 || value > 31)
        return false;
    for (const NodeAppearanceRow& row : table.rows) {
        if ((row.values & (std::uint32_t(1) << value)) != 0) {
            WriteList(row.show, show, room);
            WriteList(row.hide, hide, room);
            return true;
        }
    }
    return false;
}
