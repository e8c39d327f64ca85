// The editor's rectangle, point, distance, matrix, text and image-drawing utilities.
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"

#include <png.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/ui_drawing/GRFX_Images.h"
#include "tests/ui_toolkit/ui_fixture.h"

namespace {

// Both predicates count all four edges as part of the rectangle: two rectangles that share just
// one corner overlap, and a gap of one pixel is the first distance that separates them. GR_Rect
// lists top before left, while points are written x before y, so take care with the order when
// adding rows.
TEST(EditorUtilities, RectanglesAndPoints) {
    struct Overlap {
        GR_Rect a, b;
        bool touch;
    };
    // {top, left, bottom, right}
    const Overlap overlaps[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true},   // partly overlapping
        {{0, 0, 10, 10}, {2, 2, 8, 8}, true},     // containing
        {{0, 0, 10, 10}, {0, 10, 10, 20}, true},  // shared vertical edge
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true},  // shared horizontal edge
        {{0, 0, 10, 10}, {10, 10, 20, 20}, true}, // shared corner
        {{10, 10, 20, 20}, {0, 0, 10, 10}, true}, // shared corner, other order
        {{0, 0, 10, 10}, {0, 11, 10, 20}, false}, // one pixel apart
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false}, {{0, 0, 10, 10}, {-20, -20, -1, -1}, false},
    };
    for (const Overlap& c : overlaps) {
        EXPECT_EQ(isRectInRect(c.a, c.b), c.touch)
            << c.a.left << "," << c.a.top << " / " << c.b.left << "," << c.b.top;
        // Overlap does not depend on which rectangle comes first. For the containing row the
        // swapped call asks about a small rectangle that holds no corner of the large one.
        EXPECT_EQ(isRectInRect(c.b, c.a), c.touch) << "swapped";
    }

    // The order is top 10, left 20, bottom 30, right 40, so x runs from 20 to 40 and y from 10 to
    // 30. The point (30, 31) is one row too low, although 31 would be a valid x.
    const GR_Rect box{10, 20, 30, 40};
    struct Point {
        int x, y;
        bool inside;
    };
    const Point points[] = {{20, 10, true},  {40, 30, true},  {40, 10, true},  {20, 30, true}, {30, 20, true},
                            {41, 20, false}, {30, 31, false}, {19, 20, false}, {30, 9, false}};
    for (const Point& p : points)
        EXPECT_EQ(PointInRect(p.x, p.y, box), p.inside) << p.x << "," << p.y;

    struct Order {
        GR_Rect in, out;
    };
    // Each axis is sorted on its own. In {30, 20, 10, 40} just top and bottom change places while
    // left 20 and right 40 stay, and a rectangle without extent comes back as it was.
    const Order orders[] = {
        {{10, 20, 30, 40}, {10, 20, 30, 40}}, // ordered: unchanged
        {{30, 40, 10, 20}, {10, 20, 30, 40}}, {{30, 20, 10, 40}, {10, 20, 30, 40}},
        {{10, 40, 30, 20}, {10, 20, 30, 40}}, {{-5, 3, -5, 3}, {-5, 3, -5, 3}},
    };
    for (const Order& c : orders)
        EXPECT_EQ(returnGR_RectOrdered(c.in), c.out) << c.in.top << "," << c.in.left;

    // The first two values become left and top, and the other two are sizes added to them: right
    // is 5 + 20 = 25 and bottom is 7 + 30 = 37. With zero sizes, right equals left and bottom
    // equals top.
    EXPECT_EQ(RectS2GRRect(RECT_S{5, 7, 20, 30}), (GR_Rect{7, 5, 37, 25}));
    EXPECT_EQ(RectS2GRRect(RECT_S{-5, -7, 0, 0}), (GR_Rect{-7, -5, -7, -5}));
}

TEST(EditorUtilities, Distances) {
    struct Power {
        int x1, y1, x2, y2, squared;
    };
    // The result stays squared, with no root taken: 3 * 3 + 4 * 4 = 25. Negative coordinates and
    // swapped points make no difference, since the differences are squared.
    const Power powers[] = {{0, 0, 3, 4, 25}, {3, 4, 0, 0, 25}, {-2, -2, 2, 2, 32}, {7, 7, 7, 7, 0}};
    for (const Power& c : powers)
        EXPECT_EQ(powerDistancePointToPoint(c.x1, c.y1, c.x2, c.y2), c.squared);

    struct Line {
        int ax, ay, bx, by, px, py, distance;
    };
    // The distance is the absolute cross product divided by the length of AB, measured to the
    // endless line and not to the segment. For A (0, 0), B (3, 4), P (4, -3) the cross product is
    // 3 * -3 - 4 * 4 = -25, and 25 / 5 = 5. The length is cut to an integer before the division,
    // which is why the row with cross product 1 gives 1 and not 0.71 cut to 0. When A equals B the
    // length is zero, so the distance between the two points is used instead.
    const Line lines[] = {
        {0, 0, 10, 0, 5, 0, 0},    // on the line
        {0, 0, 10, 10, 20, 20, 0}, // on the line beyond B
        {0, 0, 10, 0, 5, 7, 7},    // above a horizontal line
        {0, 0, 0, 10, -4, 3, 4},   // left of a vertical line
        {0, 0, 10, 10, 0, 5, 3},   // 5 / sqrt 2 = 3.54, truncated
        {0, 0, 3, 4, 4, -3, 5},    // |A - B| = 5 exactly
        {0, 0, 1, 1, 1, 0, 1},     // cross 1, length sqrt 2 truncated to 1
        {5, 5, 5, 5, 8, 9, 5},     // A equal to B: the distance to A
        {5, 5, 5, 5, 6, 6, 1},     // 1.41 truncated
        {5, 5, 5, 5, 5, 5, 0},
    };
    for (const Line& c : lines)
        EXPECT_EQ(distancePointToLine(c.ax, c.ay, c.bx, c.by, c.px, c.py), c.distance)
            << "A " << c.ax << "," << c.ay << " B " << c.bx << "," << c.by << " P " << c.px << "," << c.py;
}

PF_FloatMatrix Identity() {
    // The empty braces zero all nine elements, so just the diagonal has to be set.
    PF_FloatMatrix m{};
    for (int i = 0; i < 3; ++i)
        m.mat[i][i] = 1.0;
    return m;
}

// The second argument is both an input and the place for the result, which is why out is reloaded
// before each product. The order matters because matrix products do not commute.
TEST(EditorUtilities, ConcatMatrixMultipliesBByA) {
    PF_FloatMatrix a{};
    PF_FloatMatrix b{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // This fills a with 1 to 9 row by row. With the b below, element (0, 0) of b times a
            // is 2 * 1 + 0.5 * 4 + 1 * 7 = 11, while a times b would give -6, so swapped factors
            // cannot pass.
            a.mat[i][j] = 1 + i * 3 + j;
            b.mat[i][j] = (i == j ? 2.0 : 0.0) + 0.5 * j - i;
        }
    const PF_FloatMatrix identity = Identity();

    PF_FloatMatrix out = b;
    ConcatMatrix(&identity, &out); // identity as a: b unchanged
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(out.mat[i][j], b.mat[i][j]);

    out = identity;
    ConcatMatrix(&a, &out); // identity as b: a copied
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(out.mat[i][j], a.mat[i][j]);

    out = b;
    ConcatMatrix(&a, &out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += b.mat[i][k] * a.mat[k][j];
            EXPECT_DOUBLE_EQ(out.mat[i][j], sum) << i << "," << j;
        }

    // The product of a matrix with itself reads every element before it writes one.
    out = a;
    // Both arguments are the same matrix, so a result written too early would spoil later sums.
    // Element (0, 0) becomes 30; if it replaced the 1 at once, element (0, 1) would come out as 94
    // instead of 36. The expected sums read a, which the call does not touch.
    ConcatMatrix(&out, &out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += a.mat[i][k] * a.mat[k][j];
            EXPECT_DOUBLE_EQ(out.mat[i][j], sum) << i << "," << j;
        }
}

TEST(EditorUtilities, WideTextToUTF16) {
    struct Case {
        const wchar_t* text;
        // Capacity counts UTF-16 units and includes the terminating zero, so a capacity of 4
        // leaves room for three units of text.
        std::size_t capacity;
        std::vector<unsigned short> units; // written, terminating zero included
        bool complete;
    };
    // The emoji takes two units, so the whole text needs 1 + 2 + 1 + 1 = 5. At capacity 4 the last
    // letter is dropped. At capacity 3 the pair and the zero no longer fit after the first letter,
    // so the text ends before the pair. A null pointer counts as empty text and is reported as
    // complete.
    const Case cases[] = {
        {L"Group", 8, {'G', 'r', 'o', 'u', 'p', 0}, true},
        {L"", 1, {0}, true},
        {L"\u00e9\u4e2d", 3, {0xE9, 0x4E2D, 0}, true},
        {L"a\U0001F600b", 5, {'a', 0xD83D, 0xDE00, 'b', 0}, true}, // a surrogate pair
        {L"a\U0001F600b", 4, {'a', 0xD83D, 0xDE00, 0}, false},
        {L"a\U0001F600b", 3, {'a', 0}, false}, // never half a pair
        {L"abcdef", 4, {'a', 'b', 'c', 0}, false},
        {nullptr, 2, {0}, true},
    };
    for (const Case& c : cases) {
        // Guard units after the buffer show that nothing is written past its end.
        std::vector<unsigned short> buffer(c.capacity + 4, 0xBEEF);
        EXPECT_EQ(copyConvertStringLiteralIntoUTF16(c.text, buffer.data(), c.capacity), c.complete)
            << "capacity " << c.capacity;
        // Units between the terminating zero and the capacity are left unchecked, such as units 6
        // and 7 for the first row, so the function may leave anything there.
        for (std::size_t i = 0; i < c.units.size(); ++i)
            EXPECT_EQ(buffer[i], c.units[i]) << "unit " << i << " at capacity " << c.capacity;
        for (std::size_t i = c.capacity; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 0xBEEF) << "written past the end at " << i;
    }
    // With capacity 0 there is no room even for the terminating zero, so the call must return
    // false and leave the buffer alone.
    unsigned short none[2] = {0xBEEF, 0xBEEF};
    EXPECT_FALSE(copyConvertStringLiteralIntoUTF16(L"x", none, 0));
    EXPECT_EQ(none[0], 0xBEEF);
    // The array overload takes the capacity from the array type. Three units hold two letters and
    // the zero, so the text is cut but still terminated.
    unsigned short array[3];
    EXPECT_FALSE(copyConvertStringLiteralIntoUTF16(L"long", array));
    EXPECT_EQ(array[2], 0);
}

// Writes an opaque RGB PNG, rows of pixels {r, g, b}.
void writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding, so row y starts at byte y * width * 3; in a 4 pixel wide
    // image row 1 starts at byte 12.
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + std::size_t(y) * std::size_t(width) * 3);
    // The order matters: png_write_end still writes the closing chunk to f, so the structs are
    // freed and the file closed after it.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Image 0 of the table: 4 x 2, red on the left half, blue on the right, with a green first pixel.
class EditorImages : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The directory carries the name of the running test, so tests of this fixture do not
        // overwrite each other's image.
        dir = std::filesystem::path(testOutputPath("editor_images")) /
              testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "image.png").string();
        writePng(path, 4, 2, {0,   255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, //
                              255, 0,   0, 255, 0, 0, 0, 0, 255, 0, 0, 255});
        image = new GRFX_ImageFile(path.c_str());
        ASSERT_TRUE(image->HasImage()) << image->error;
        table[0] = image;
        auto* data = new QuorvaleGlobalData;
        // The drawing functions find the image through this table, which is a member of the
        // fixture and so lives as long as the test. The table does not own the image; TearDown
        // deletes it.
        data->editor.imageTable = table;
        globalData = data;
        ui.reset(data);
    }
    void TearDown() override {
        delete image;
        UiFixture::TearDown();
    }
    // Both corners are included, so the last column and row to pass are kWidth - 1 and kHeight -
    // 1.
    bool blank(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (px(x, y) != kBlack)
                    return false;
        return true;
    }
    std::filesystem::path dir;
    GRFX_ImageFile* image = nullptr;
    GRFX_ImageFile* table[kEditorImageCount] = {};
    KM_GlobalData* globalData = nullptr;
};

TEST_F(EditorImages, OwnSizeDrawsThePixelsUnchanged) {
    // A width and height of 0 together mean the image's own size. At (10, 5) the 4 x 2 image
    // covers columns 10 to 13 and rows 5 to 6, which sets the bounds of the blank checks below.
    draw([&] { DrawImageFromArray(0, 10, 5, 0, 0, &ev(), globalData, true); });
    EXPECT_EQ(px(10, 5), kGreen);
    EXPECT_EQ(px(11, 5), kRed);
    EXPECT_EQ(px(12, 5), kBlue);
    EXPECT_EQ(px(13, 6), kBlue);
    EXPECT_EQ(px(10, 6), kRed);
    EXPECT_TRUE(blank(14, 0, kWidth - 1, kHeight - 1));
    EXPECT_TRUE(blank(0, 7, kWidth - 1, kHeight - 1));
    EXPECT_TRUE(blank(0, 0, 9, kHeight - 1));

    // The rectangle form at the image's own size is the same drawing.
    canvas->clear(0, 0, 0, 1);
    // The size is the plain difference of the edges, 34 - 30 = 4 wide and 22 - 20 = 2 high. Unlike
    // in the overlap tests, right and bottom lie just past the last pixel drawn.
    draw([&] { DrawImageFromArray(GR_Rect{20, 30, 22, 34}, 0, &ev(), globalData, false); });
    EXPECT_EQ(px(30, 20), kGreen);
    EXPECT_EQ(px(33, 21), kBlue);
    EXPECT_TRUE(blank(34, 0, kWidth - 1, kHeight - 1));
}

TEST_F(EditorImages, OtherSizesScaleAboutTheTopLeftCornerAndLeaveNoState) {
    draw([&] {
        DrawImageFromArray(0, 4, 2, 40, 20, &ev(), globalData, false); // 10 times as large
        // Later drawing is neither scaled nor moved.
        GR_Rect dot{45, 60, 45, 60};
        GR_FillRect(&ev(), &dot, &kWhiteRGBA);
    });
    save("scaled.png");
    // Offset (15, 15) at ten times the size falls in the middle of source pixel (1, 1), which is
    // red. The colours are compared with limits and not exact values, so some blending between
    // neighbours is allowed.
    const Pixel red = px(4 + 15, 2 + 15);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 60);
    const Pixel blue = px(4 + 30, 2 + 10);
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[0], 60);
    const Pixel green = px(4 + 3, 2 + 3);
    EXPECT_GT(green[1], 200);
    // The image ends at x = 4 + 40, and one more column is left for a smoothed edge. The check
    // stops at row 44 because the white dot lies in row 45.
    EXPECT_TRUE(blank(4 + 41, 0, kWidth - 1, 44));
    EXPECT_TRUE(blank(0, 2 + 21, kWidth - 1, 44));
    // The dot must land at its own coordinates and stay one pixel wide. A scale or offset left
    // over from the image would move or enlarge it.
    EXPECT_EQ(px(60, 45), kWhite);
    EXPECT_EQ(px(61, 45), kBlack);
}

TEST_F(EditorImages, OneZeroSideSqueezesTheImageAway) {
    struct Case {
        int width, height;
    };
    // One zero side is a real size and not a request for the image's own size, which needs both to
    // be zero. The canvas is cleared in each round so that an earlier drawing cannot affect the
    // result.
    for (const Case c : {Case{0, 6}, Case{8, 0}}) {
        canvas->clear(0, 0, 0, 1);
        draw([&] { DrawImageFromArray(0, 10, 5, c.width, c.height, &ev(), globalData, true); });
        EXPECT_TRUE(blank(0, 0, kWidth - 1, kHeight - 1)) << c.width << " x " << c.height;
    }
    // Numbers outside the table and empty entries draw nothing.
    canvas->clear(0, 0, 0, 1);
    // Entry 1 exists but is null, while -1 and kEditorImageCount are the nearest numbers outside
    // the table on either side.
    draw([&] {
        DrawImageFromArray(1, 10, 5, 0, 0, &ev(), globalData, true);
        DrawImageFromArray(-1, 10, 5, 0, 0, &ev(), globalData, true);
        DrawImageFromArray(kEditorImageCount, 10, 5, 0, 0, &ev(), globalData, true);
    });
    EXPECT_TRUE(blank(0, 0, kWidth - 1, kHeight - 1));
}

} // namespace
