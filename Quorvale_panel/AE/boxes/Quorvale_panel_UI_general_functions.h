#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/ui_drawing/GR_UITypes.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"

class BasicNodeData;
class GRFX_ImageFile;
class GR_UIGlobalData;
class KM_GlobalData;
class QuorvaleGlobalData;
class UIeventData;

// Helpers shared by the main and the controls effects: host time from seconds, the editor's image
// set and the drawing of its images and texts, and a test for a node without links.

// ---- Time ----
// value = (float) scale * seconds, truncated toward zero; the scale as given.
A_Time Float2Time(float seconds, std::int32_t scale);
// Always 0.
std::int32_t Time2Frames(float seconds);

// ---- Editor images ----
constexpr int kEditorImageCount = 68;
constexpr int kEditorImageNameSize = 256;
// Index of the connector dot.
constexpr int kEditorImageConnectorDot = 3;
// The file name of every image of the set, by index: the rows of EditorImageNames.inc.
extern const char kEditorImageNames[kEditorImageCount][kEditorImageNameSize];

// Fills all 68 entries: entry i is made from the folder (every ':' read as '/', ending with its
// separator) followed directly by name i. A file that cannot be read still gives an image object,
// one without a picture.
void LoadImageArray(GR_UIGlobalData* globalData, GRFX_ImageFile** images, const char* folder);
// Destroys every entry that is set and clears all 68.
void ReleaseImageArray(GRFX_ImageFile** images);
// The same on the table the instance's global data designates.
void ReleaseImageArray(QuorvaleGlobalData* globalData);

// Draws image `index` of the global data's table through the event's drawing surface: unscaled at
// the rectangle's top-left corner when the rectangle has the image's size, else scaled onto the
// rectangle (smoothly when `interpolate` is set). An index outside the table, a missing table or an
// image without a picture draws nothing.
void DrawImageFromArray(const GR_Rect& rect, int index, UIeventData* event, KM_GlobalData* globalData,
                        bool interpolate);
// Width and height both 0 take the image's own size; one of them 0 squeezes the image to nothing.
void DrawImageFromArray(int index, int x, int y, int width, int height, UIeventData* event,
                        KM_GlobalData* globalData, bool interpolate);

// A text laid out in the rectangle in the editor's font (horizontal and vertical modes and offsets
// as GR_DrawText's laid-out form).
void KM_DrawText(UIeventData* event, const char* text, const GR_Rect& rect, const GR_RGBA& colour, int size,
                 int horizontal, int vertical, int xOffset, int yOffset);

// ---- Rectangles, points and matrices ----
// A compact rectangle: x, y, width, height.
struct RECT_S {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
};

// The same area with top <= bottom and left <= right.
GR_Rect returnGR_RectOrdered(GR_Rect rect);
// True when the rectangles overlap or touch (a shared edge or corner counts).
bool isRectInRect(GR_Rect a, GR_Rect b);
// True when the point lies inside the rectangle, edges included.
bool PointInRect(int x, int y, GR_Rect rect);
// {top y, left x, bottom y + height, right x + width}.
GR_Rect RectS2GRRect(RECT_S rect);
// b = b x a (b's transform first, then a's).
void ConcatMatrix(const PF_FloatMatrix* a, PF_FloatMatrix* b);

// Squared distance between the points, in 32-bit integers.
int powerDistancePointToPoint(int x1, int y1, int x2, int y2);
// Distance of P from the line through A and B, truncated toward zero. With A equal to B, the
// truncated distance from P to A.
int distancePointToLine(int ax, int ay, int bx, int by, int px, int py);

// ---- Text ----
// Converts the wide (UTF-32) text to UTF-16 into out, which holds capacity units: characters outside
// the Basic Multilingual Plane become surrogate pairs, then a terminating zero follows. Text that
// does not fit is cut at a character boundary and the result is false; nothing is written past
// out[capacity - 1]. Null text gives an empty string; capacity 0 writes nothing and gives false.
bool copyConvertStringLiteralIntoUTF16(const wchar_t* text, unsigned short* out, std::size_t capacity);
template <std::size_t N>
bool copyConvertStringLiteralIntoUTF16(const wchar_t* text, unsigned short (&out)[N]) {
    return copyConvertStringLiteralIntoUTF16(text, out, N);
}

// ---- Undo ----
// Ends the host undo group that UI code left open for the instance (the global data's
// undo-group-open flag) and clears the flag; nothing when none is open. Never throws.
void CloseUndoGroup(KM_GlobalData* globalData);

// ---- Host project ----
// A layer's transform values at a time, as GetLayerTransformationAtTime fills them.
struct KM_LayerTransformation {
    float positionX = 0;
    float positionY = 0;
    std::uint8_t positionVaries = 0;
    float rotation = 0;
    std::uint8_t rotationVaries = 0;
    float anchorX = 0;
    float anchorY = 0;
    std::uint8_t anchorVaries = 0;
};

// Position, anchor point and rotation of the layer at the time (whole milliseconds), after
// expressions, with whether each varies over time. The first failing host call ends the reading;
// what was not read keeps its value.
KM_LayerTransformation GetLayerTransformationAtTime(AEGP_LayerH layer, float seconds,
                                                    QuorvaleGlobalData* globalData);
// The layer's 2D placement at the time: the upper-left 3 x 3 block of its layer-to-world matrix,
// followed by the translation of the matrix's last row (row vectors). Identity when the host refuses.
PF_FloatMatrix returnLayerMatrix(AEGP_LayerH layer, QuorvaleGlobalData* globalData, A_Time time);
// Files a duplicated composition into the project's folder "Quorvale" (made in the root folder when
// there is none) under the source's name. Always true; a failing host call ends it there.
bool duplicateQuorvaleComp(AEGP_ItemH newItem, AEGP_ItemH sourceItem, QuorvaleGlobalData* globalData);
// Duplicates the active composition and files the duplicate as above. Always true.
bool duplicateCreateComp(QuorvaleGlobalData* globalData);

// ---- Graph ----
// True when no connector of the node has a link (also for a node without connectors).
bool CheckNodeZeroConnections(const BasicNodeData* node);
