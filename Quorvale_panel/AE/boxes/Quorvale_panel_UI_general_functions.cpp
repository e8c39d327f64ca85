/*
 * Gives the editor its shared helpers: image table loading and drawing, text, small geometry,
 * UTF-16 conversion, undo closing and host project calls. The image table in the global data ties
 * the first part together: LoadImageArray fills it, both DrawImageFromArray forms read it through
 * TableImage, and ReleaseImageArray empties it, so drawing belongs between loading and releasing.
 * Host functions fetch the basic suite pointer from the global data and stop at the first failing
 * call, keeping whatever was done or read up to then. The geometry helpers hold no state and work
 * on their arguments alone.
 */
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/files/GR_UTF16.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/matrix/GR_Matrix.h"
#include "framework/ui_drawing/GRFX_Images.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"

namespace {

// Longest image path; longer ones are cut.
constexpr std::size_t kMaxImagePath = 520;

constexpr const char* kEditorFont = "LucidaGrande";

// Folds every reason not to draw into one null result: no global data, no table, an index out of
// range, an empty entry, or an image object whose file gave no picture. Callers therefore need a
// single test.
GRFX_ImageFile* TableImage(KM_GlobalData* globalData, int index) {
    if (globalData == nullptr || globalData->editor.imageTable == nullptr || index < 0 ||
        index >= kEditorImageCount)
        return nullptr;
    GRFX_ImageFile* file = globalData->editor.imageTable[index];
    return file != nullptr && file->HasImage() ? file : nullptr;
}

// Left unsized so that the compiler counts the rows. The sized array below would accept a list
// that is too short and fill the rest with empty names; the assertion on this one stops the build
// instead.
constexpr const char* kEditorImageRows[] = {
#include "Quorvale_panel/AE/boxes/EditorImageNames.inc"
};
static_assert(std::size(kEditorImageRows) == kEditorImageCount, "one row of the image list per table entry");

} // namespace

// Has external linkage only because the header declares it extern; a const array is otherwise
// local to its source file. Each name must fit its fixed row together with the terminating zero.
const char kEditorImageNames[kEditorImageCount][kEditorImageNameSize] = {
#include "Quorvale_panel/AE/boxes/EditorImageNames.inc"
};

// ---- Time ----

A_Time Float2Time(float seconds, std::int32_t scale) {
    A_Time t{};
    // The product is formed in float: 1.5 seconds at scale 1000 gives 1500/1000. A float holds 24
    // significant bits, so past 16777216 units (about 4.6 hours at scale 1000) single units are no
    // longer exact. The upper bound tested below is the largest float under 2^31, and converting
    // anything beyond the integer range would be undefined.
    const float value = static_cast<float>(scale) * seconds;
    // Values the time field cannot hold are clamped; not-a-number gives 0.
    if (value != value)
        t.value = 0;
    else if (value >= 2147483520.0f)
        t.value = std::numeric_limits<A_long>::max();
    else if (value <= -2147483648.0f)
        t.value = std::numeric_limits<A_long>::min();
    else
        t.value = static_cast<A_long>(value);
    t.scale = static_cast<A_u_long>(scale);
    return t;
}

std::int32_t Time2Frames(float) {
    return 0;
}

// ---- Editor images ----

void LoadImageArray(GR_UIGlobalData*, GRFX_ImageFile** images, const char* folder) {
    // Old entries are overwritten without being deleted, so a table that is already filled has to
    // go through ReleaseImageArray first.
    if (images == nullptr)
        return;
    std::string base = folder != nullptr ? folder : "";
    // A folder "Disk:img:" becomes "Disk/img/". Only the folder is converted; the names are
    // appended as they stand, with no separator added between the two.
    for (char& c : base)
        if (c == ':')
            c = '/';
    for (int i = 0; i < kEditorImageCount; ++i) {
        // Cleared before the path is built and the object made, so an exception in either leaves
        // null here and not a stale pointer that a later release would delete.
        images[i] = nullptr;
        std::string path = base + kEditorImageNames[i];
        if (path.size() > kMaxImagePath)
            path.resize(kMaxImagePath);
        images[i] = new GRFX_ImageFile(path.c_str());
    }
}

// The table array itself stays with its owner; only the images are destroyed. Clearing each entry
// makes a second release harmless, since deleting null does nothing, and makes later draws find no
// image.
void ReleaseImageArray(GRFX_ImageFile** images) {
    if (images == nullptr)
        return;
    for (int i = 0; i < kEditorImageCount; ++i) {
        delete images[i];
        images[i] = nullptr;
    }
}

void ReleaseImageArray(QuorvaleGlobalData* globalData) {
    if (globalData != nullptr)
        ReleaseImageArray(globalData->editor.imageTable);
}

void DrawImageFromArray(const GR_Rect& rect, int index, UIeventData* event, KM_GlobalData* globalData,
                        bool interpolate) {
    GRFX_ImageFile* file = TableImage(globalData, index);
    if (file == nullptr || event == nullptr || event->surface == nullptr)
        return;
    // The drawable copy is made anew for each call and lives only until the function returns, so
    // the table keeps no drawing-surface objects.
    GRFX_GraphicPortBitmap bitmap;
    if (!bitmap.CopyImageFromGRImage(event, *file) || bitmap.drawbotImage == nullptr)
        return;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Equal sizes take the short way, without touching the port's matrix or saved state.
    if (width == file->vars.width && height == file->vars.height) {
        GR_DrawImage(event, rect, bitmap.drawbotImage);
        return;
    }
    // Squeezed to nothing (or turned inside out): nothing shows.
    if (width <= 0 || height <= 0 || file->vars.width <= 0 || file->vars.height <= 0)
        return;
    // Scaled about the rectangle's top-left corner.
    GR_Matrix3x3 m{};
    // The scale factors are target size over image size: a 32 x 32 image in a rectangle 16 wide
    // and 48 high gets 0.5 and 1.5. The rectangle's corner is passed both as the fixed point and
    // as its destination, so it stays in place.
    Transform_matrix3x3(double(rect.left), double(rect.top), double(float(width) / float(file->vars.width)),
                        double(float(height) / float(file->vars.height)), 0.0, double(rect.left),
                        double(rect.top), 1.0, 1.0, &m);
    // Saved before the matrix and the interpolation policy change and restored after the draw, so
    // neither carries over to what is drawn next.
    GR_SavePortGfxState(event);
    GR_SetPortMatrix3x3(event, m);
    if (interpolate && event->surfaceSuite != nullptr)
        event->surfaceSuite->SetInterpolationPolicy(event->surface, kDRAWBOT_InterpolationPolicy_High);
    // The rectangle passed here has the image's own size, because the matrix already does the
    // scaling; the target size would apply it a second time.
    GR_DrawImage(event,
                 GR_Rect{rect.top, rect.left, rect.top + file->vars.height, rect.left + file->vars.width},
                 bitmap.drawbotImage);
    GR_RestorePortGfxState(event);
}

void DrawImageFromArray(int index, int x, int y, int width, int height, UIeventData* event,
                        KM_GlobalData* globalData, bool interpolate) {
    GRFX_ImageFile* file = TableImage(globalData, index);
    if (file == nullptr)
        return;
    // Both 0 take the image's own size; one of them 0 is taken as given.
    if (width == 0 && height == 0) {
        // Needs the image itself, which is why this form looks it up before the other one does so
        // again. With x 10, y 20 and a 16 x 12 image the rectangle becomes top 20, left 10, bottom
        // 32, right 26.
        width = file->vars.width;
        height = file->vars.height;
    }
    DrawImageFromArray(GR_Rect{y, x, y + height, x + width}, index, event, globalData, interpolate);
}

void KM_DrawText(UIeventData* event, const char* text, const GR_Rect& rect, const GR_RGBA& colour, int size,
                 int horizontal, int vertical, int xOffset, int yOffset) {
    if (event == nullptr || text == nullptr)
        return;
    GR_DrawText(event, text, static_cast<int>(std::strlen(text)), rect, &colour, kEditorFont, size,
                horizontal, vertical, xOffset, yOffset);
}

// ---- Rectangles, points and matrices ----

GR_Rect returnGR_RectOrdered(GR_Rect rect) {
    // Each axis is sorted by itself: top 30, left 5, bottom 10, right 2 becomes top 10, left 2,
    // bottom 30, right 5. Use it on a rectangle dragged backwards before the tests below, which
    // expect ordered edges.
    return GR_Rect{std::min(rect.top, rect.bottom), std::min(rect.left, rect.right),
                   std::max(rect.top, rect.bottom), std::max(rect.left, rect.right)};
}

bool isRectInRect(GR_Rect a, GR_Rect b) {
    // Two ranges meet when each starts no later than the other ends, and both axes must meet. An
    // inside-out rectangle can fail this even where the areas overlap: left 10, right 0 against 2
    // to 8 stops at 10 <= 8.
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

bool PointInRect(int x, int y, GR_Rect rect) {
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

GR_Rect RectS2GRRect(RECT_S rect) {
    // The 16-bit fields are widened to int before adding, so x 30000 with width 10000 gives right
    // 40000 without wrapping.
    return GR_Rect{rect.y, rect.x, rect.y + rect.height, rect.x + rect.width};
}

void ConcatMatrix(const PF_FloatMatrix* a, PF_FloatMatrix* b) {
    if (a == nullptr || b == nullptr)
        return;
    ConcatMatrix3x3(*a, *b);
}

int powerDistancePointToPoint(int x1, int y1, int x2, int y2) {
    // Wrapping 32-bit arithmetic, without the undefined behaviour of signed overflow.
    const auto dx = static_cast<std::uint32_t>(x2) - static_cast<std::uint32_t>(x1);
    const auto dy = static_cast<std::uint32_t>(y2) - static_cast<std::uint32_t>(y1);
    // A negative difference still squares correctly modulo 2^32: points 3 and 4 apart give 25 in
    // either direction. The result is meaningful while the true square stays below 2^31, a
    // distance of about 46340; 50000 apart gives a negative number.
    return static_cast<int>(dx * dx + dy * dy);
}

int distancePointToLine(int ax, int ay, int bx, int by, int px, int py) {
    const double abx = double(ax) - double(bx);
    const double aby = double(ay) - double(by);
    // Coordinates are whole numbers, so two different points are at least 1 apart and the length
    // is 0 only when A equals B. That case is split off because the division below needs a nonzero
    // length.
    const int length = static_cast<int>(std::sqrt(static_cast<float>(abx * abx + aby * aby)));
    if (length == 0) {
        // No line: the distance to the point A.
        const double dx = double(px) - double(ax);
        const double dy = double(py) - double(ay);
        return static_cast<int>(std::sqrt(dx * dx + dy * dy));
    }
    // The cross product is the area of the parallelogram on AB and BP; divided by the base length
    // it gives the height. For A (0,0), B (10,0), P (3,4) it is 40, and 40 / 10 = 4. The line has
    // no ends: P (50,4) gives 4 as well, so a hit test on a segment must check its extent
    // separately.
    const double cross = std::fabs((double(px) - double(bx)) * aby - (double(py) - double(by)) * abx);
    return static_cast<int>(std::trunc(cross / double(length)));
}

// ---- Text ----

bool copyConvertStringLiteralIntoUTF16(const wchar_t* text, unsigned short* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0)
        return false;
    const std::u16string units = text == nullptr ? std::u16string() : GR_WideToU16String(text);
    std::size_t count = units.size();
    bool complete = true;
    // One unit is kept back for the terminating zero. With capacity 4, "ab" plus a character
    // needing a surrogate pair is 4 units: the count drops to 3, then to 2 because the last unit
    // kept would be a lone first half, and out receives "ab" and the zero.
    if (count > capacity - 1) {
        complete = false;
        count = capacity - 1;
        // Never leave the first half of a pair without its second.
        if (count > 0 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF)
            --count;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<unsigned short>(units[i]);
    out[count] = 0;
    return complete;
}

// ---- Undo ----

void CloseUndoGroup(KM_GlobalData* globalData) {
    if (globalData == nullptr || globalData->editor.undoGroupOpen == 0)
        return;
    // Runs on the way out of every event, also while an exception passes: nothing may escape.
    try {
        if (globalData->host.pica_basicP != nullptr) {
            AEGP_SuiteHandler suites(globalData->host.pica_basicP);
            suites.UtilitySuite6()->AEGP_EndUndoGroup();
        }
    } catch (...) {
    }
    // Cleared even when the host call threw or there was no suite pointer, so the same group is
    // not ended again at the next event.
    globalData->editor.undoGroupOpen = 0;
}

// ---- Host project ----

namespace {

// Reads one layer stream at the time: its value and whether it varies. False when a call failed.
bool ReadLayerStream(AEGP_SuiteHandler& suites, AEGP_LayerH layer, AEGP_LayerStream which, const A_Time& time,
                     AEGP_StreamVal2& value, std::uint8_t& varies) {
    AEGP_StreamRefH stream = nullptr;
    if (suites.StreamSuite7()->AEGP_GetNewLayerStream(0, layer, which, &stream) != A_Err(0) ||
        stream == nullptr)
        return false;
    AEGP_StreamValue2 read{};
    // The false asks for the value after expressions, not before them.
    A_Err err = suites.StreamSuite7()->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &time,
                                                              false, &read);
    A_Boolean timeVarying = false;
    if (err == A_Err(0)) {
        // Copied before the stream value is disposed of below. This suits streams whose value is
        // plain numbers, as position, anchor point and rotation are; a value that holds a handle
        // would not outlive the disposal.
        value = read.val;
        err = suites.StreamSuite7()->AEGP_IsStreamTimevarying(stream, &timeVarying);
        if (err == A_Err(0))
            varies = timeVarying ? 1 : 0;
        suites.StreamSuite7()->AEGP_DisposeStreamValue(&read);
    }
    // Reached on each path once the stream was obtained, whereas the value is disposed of only
    // when reading it succeeded.
    suites.StreamSuite7()->AEGP_DisposeStream(stream);
    return err == A_Err(0);
}

const SPBasicSuite* BasicOf(const QuorvaleGlobalData* globalData) {
    return globalData != nullptr ? globalData->host.pica_basicP : nullptr;
}

} // namespace

KM_LayerTransformation GetLayerTransformationAtTime(AEGP_LayerH layer, float seconds,
                                                    QuorvaleGlobalData* globalData) {
    KM_LayerTransformation t;
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr || layer == nullptr)
        return t;
    AEGP_SuiteHandler suites(basic);
    // Scale 1000 makes the time whole milliseconds, with the rest cut off: 2.0419 seconds is read
    // at 2041/1000.
    const A_Time time = Float2Time(seconds, 1000);
    AEGP_StreamVal2 value{};
    // The order is position, anchor point, rotation. If the anchor point fails, the position is
    // kept and the other values stay 0, which the caller cannot tell from a real 0.
    if (!ReadLayerStream(suites, layer, AEGP_LayerStream_POSITION, time, value, t.positionVaries))
        return t;
    t.positionX = static_cast<float>(value.three_d.x);
    t.positionY = static_cast<float>(value.three_d.y);
    if (!ReadLayerStream(suites, layer, AEGP_LayerStream_ANCHORPOINT, time, value, t.anchorVaries))
        return t;
    t.anchorX = static_cast<float>(value.three_d.x);
    t.anchorY = static_cast<float>(value.three_d.y);
    if (!ReadLayerStream(suites, layer, AEGP_LayerStream_ROTATION, time, value, t.rotationVaries))
        return t;
    t.rotation = static_cast<float>(value.one_d);
    return t;
}

PF_FloatMatrix returnLayerMatrix(AEGP_LayerH layer, QuorvaleGlobalData* globalData, A_Time time) {
    PF_FloatMatrix out{};
    // Set to identity first because the early returns below hand this matrix back unchanged.
    for (int i = 0; i < 3; ++i)
        out.mat[i][i] = 1.0;
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr || layer == nullptr)
        return out;
    AEGP_SuiteHandler suites(basic);
    A_Matrix4 world{};
    // The same time serves as view time and as composition time.
    if (suites.LayerSuite5()->AEGP_GetLayerToWorldXformFromView(layer, &time, &time, &world) != A_Err(0))
        return out;
    // M3 first, then the translation: M3 * T with T = [[1 0 0] [0 1 0] [x y 1]].
    const double x = world.mat[3][0];
    const double y = world.mat[3][1];
    // Column 2 of each row weights the translation. For an unrotated, unscaled layer moved to
    // (100, 50) the rows become (1 0 0), (0 1 0), (100 50 1); the depth part of the translation is
    // not used.
    for (int r = 0; r < 3; ++r) {
        out.mat[r][0] = world.mat[r][0] + world.mat[r][2] * x;
        out.mat[r][1] = world.mat[r][1] + world.mat[r][2] * y;
        out.mat[r][2] = world.mat[r][2];
    }
    return out;
}

bool duplicateQuorvaleComp(AEGP_ItemH newItem, AEGP_ItemH sourceItem, QuorvaleGlobalData* globalData) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return true;
    AEGP_SuiteHandler suites(basic);
    AEGP_ProjectH project = nullptr;
    AEGP_ItemH root = nullptr;
    if (suites.ProjSuite9()->AEGP_GetProjectByIndex(0, &project) != A_Err(0) ||
        suites.ProjSuite9()->AEGP_GetProjectRootFolder(project, &root) != A_Err(0))
        return true;
    AEGP_ItemSuite7* items = suites.ItemSuite7();
    AEGP_ItemH target = nullptr;
    AEGP_ItemH item = nullptr;
    if (items->AEGP_GetFirstProjItem(project, &item) != A_Err(0))
        return true;
    // Every item counts, the first one too: a folder there is found like any other.
    while (item != nullptr && target == nullptr) {
        AEGP_ItemType type = 0;
        if (items->AEGP_GetItemType(item, &type) != A_Err(0))
            return true;
        if (type == AEGP_ItemType_FOLDER) {
            char name[AEGP_MAX_ITEM_NAME_SIZE] = {};
            if (items->AEGP_GetItemName(item, name) != A_Err(0))
                return true;
            // The name must match exactly, including case. Folders at any depth count, and the
            // first match in project order wins.
            if (std::strcmp(name, "Quorvale") == 0) {
                target = item;
                break;
            }
        }
        AEGP_ItemH next = nullptr;
        if (items->AEGP_GetNextProjItem(project, item, &next) != A_Err(0))
            return true;
        item = next;
    }
    // Runs only after the whole project was walked without a match, so repeated calls reuse one
    // folder and do not add another.
    if (target == nullptr && items->AEGP_CreateNewFolder("Quorvale", root, &target) != A_Err(0))
        return true;
    // The move comes before the renaming, so if the source's name cannot be read the duplicate is
    // already in the folder and keeps the name the host gave it.
    if (items->AEGP_SetItemParentFolder(newItem, target) != A_Err(0))
        return true;
    char sourceName[AEGP_MAX_ITEM_NAME_SIZE] = "ain't got nothin";
    if (items->AEGP_GetItemName(sourceItem, sourceName) != A_Err(0))
        return true;
    items->AEGP_SetItemName(newItem, sourceName);
    return true;
}

bool duplicateCreateComp(QuorvaleGlobalData* globalData) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return true;
    AEGP_SuiteHandler suites(basic);
    AEGP_ItemH active = nullptr;
    AEGP_CompH comp = nullptr, duplicate = nullptr;
    AEGP_ItemH duplicateItem = nullptr;
    // The calls run left to right and stop at the first failure, since each needs the handle the
    // previous one produced. The active item is also tested for null because the host can succeed
    // with nothing active. If the last call fails, the duplicate already exists and stays where
    // the host put it.
    if (suites.ItemSuite7()->AEGP_GetActiveItem(&active) != A_Err(0) || active == nullptr ||
        suites.CompSuite14()->AEGP_GetCompFromItem(active, &comp) != A_Err(0) ||
        suites.CompSuite14()->AEGP_DuplicateComp(comp, &duplicate) != A_Err(0) ||
        suites.CompSuite14()->AEGP_GetItemFromComp(duplicate, &duplicateItem) != A_Err(0))
        return true;
    return duplicateQuorvaleComp(duplicateItem, active, globalData);
}

// ---- Graph ----

bool CheckNodeZeroConnections(const BasicNodeData* node) {
    if (node == nullptr)
        return true;
    // Null connector entries are skipped and count as unlinked; the first connector with a link
    // settles the answer.
    for (const ConnectorData* c : node->connectors)
        if (c != nullptr && !c->links.empty())
            return false;
    return true;
}
