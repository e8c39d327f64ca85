// DRAWBOT: the drawing interface a custom UI gets during a draw event. Opaque references, created
// and released through the supplier; colours are RGBA floats, components above 1 clamped.
#ifndef QUORVALE_AE_DRAWBOT_H
#define QUORVALE_AE_DRAWBOT_H

#include "host/include/SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

// The struct tags are only declared, so callers can hold and pass these references but not look
// inside. Separate tags let the compiler reject a surface passed where a supplier is expected.
typedef struct DRAWBOT_OpaqueDrawRef* DRAWBOT_DrawRef;
typedef struct DRAWBOT_OpaqueSupplierRef* DRAWBOT_SupplierRef;
typedef struct DRAWBOT_OpaqueSurfaceRef* DRAWBOT_SurfaceRef;
typedef struct DRAWBOT_OpaqueObjectRef* DRAWBOT_ObjectRef;
// The five drawing objects share one pointer type, which lets ReleaseObject take any of them. The
// price is that a pen passed as a brush still compiles, so callers must keep the kinds apart
// themselves.
typedef DRAWBOT_ObjectRef DRAWBOT_PenRef;
typedef DRAWBOT_ObjectRef DRAWBOT_BrushRef;
typedef DRAWBOT_ObjectRef DRAWBOT_FontRef;
typedef DRAWBOT_ObjectRef DRAWBOT_ImageRef;
typedef DRAWBOT_ObjectRef DRAWBOT_PathRef;

typedef uint16_t DRAWBOT_UTF16Char;

// Red comes first and alpha last, while PF_Pixel starts with alpha, so copy by member and scale:
// an 8-bit 255 becomes 1.0 and 51 becomes 0.2.
typedef struct DRAWBOT_ColorRGBA {
    float red, green, blue, alpha;
} DRAWBOT_ColorRGBA;

typedef struct DRAWBOT_PointF32 {
    float x, y;
} DRAWBOT_PointF32;

// Holds a size, not the far corner as PF_Rect does: a PF_Rect of 10, 20, 110, 70 becomes 10, 20,
// 100, 50 here.
typedef struct DRAWBOT_RectF32 {
    float left, top, width, height;
} DRAWBOT_RectF32;

typedef struct DRAWBOT_Rect32 {
    int32_t left, top, width, height;
} DRAWBOT_Rect32;

// Elements are floats while PF_FloatMatrix holds doubles, so convert one element at a time; a
// block copy would give wrong values.
typedef struct DRAWBOT_MatrixF32 {
    float mat[3][3];
} DRAWBOT_MatrixF32;

typedef int32_t DRAWBOT_TextAlignment;
enum { kDRAWBOT_TextAlignment_Left = 0, kDRAWBOT_TextAlignment_Center = 1, kDRAWBOT_TextAlignment_Right = 2 };

typedef int32_t DRAWBOT_TextTruncation;
enum {
    kDRAWBOT_TextTruncation_None = 0,
    kDRAWBOT_TextTruncation_End = 1,
    kDRAWBOT_TextTruncation_EndEllipsis = 2
};

// The values are not consecutive, so do not use them as an array index. Straight means the colour
// channels are not multiplied by alpha, as in PF_Pixel.
typedef int32_t DRAWBOT_PixelLayout;
enum { kDRAWBOT_PixelLayout_32ARGB_Straight = 1, kDRAWBOT_PixelLayout_32BGRA_Straight = 6 };

typedef int32_t DRAWBOT_InterpolationPolicy;
enum {
    kDRAWBOT_InterpolationPolicy_None = 0,
    kDRAWBOT_InterpolationPolicy_Med = 1,
    kDRAWBOT_InterpolationPolicy_High = 2
};

// The rules differ where outlines overlap: for two nested squares drawn in the same direction, the
// inner area has a count of 2, which even-odd leaves empty and winding fills.
typedef int32_t DRAWBOT_FillType;
enum { kDRAWBOT_FillType_EvenOdd = 0, kDRAWBOT_FillType_Winding = 1 };

/* Every call returns 0 or 516 (bad reference, not a draw event). */
typedef struct DRAWBOT_DrawbotSuite1 {
    // Start of every drawing sequence: one draw reference yields the supplier that makes objects
    // and the surface that shows them. In this and the other suite tables, member order is part of
    // the binary interface, so moving or inserting an entry breaks effects already built.
    SPErr (*GetSupplier)(DRAWBOT_DrawRef ref, DRAWBOT_SupplierRef* supplier);
    SPErr (*GetSurface)(DRAWBOT_DrawRef ref, DRAWBOT_SurfaceRef* surface);
} DRAWBOT_DrawbotSuite1;

typedef struct DRAWBOT_SupplierSuite1 {
    SPErr (*NewPen)(DRAWBOT_SupplierRef s, const DRAWBOT_ColorRGBA* color, float size, DRAWBOT_PenRef* pen);
    SPErr (*NewBrush)(DRAWBOT_SupplierRef s, const DRAWBOT_ColorRGBA* color, DRAWBOT_BrushRef* brush);
    // The answer arrives through supports; the return value only tells whether the call worked, so
    // check both before drawing text.
    SPErr (*SupportsText)(DRAWBOT_SupplierRef s, SPBoolean* supports);
    SPErr (*GetDefaultFontSize)(DRAWBOT_SupplierRef s, float* size);
    SPErr (*NewDefaultFont)(DRAWBOT_SupplierRef s, float size, DRAWBOT_FontRef* font);
    /* "Helvetica" and "LucidaGrande" map to the default sans face. */
    SPErr (*NewFont)(DRAWBOT_SupplierRef s, const char* name, float size, DRAWBOT_FontRef* font);
    /* The buffer must outlive the image. */
    SPErr (*NewImageFromBuffer)(DRAWBOT_SupplierRef s, int32_t width, int32_t height, int32_t row_bytes,
                                DRAWBOT_PixelLayout layout, const void* data, DRAWBOT_ImageRef* image);
    // The supplier only creates the path; its outline is added through the path suite and drawn
    // with FillPath or StrokePath.
    SPErr (*NewPath)(DRAWBOT_SupplierRef s, DRAWBOT_PathRef* path);
    SPErr (*ReleaseObject)(DRAWBOT_ObjectRef obj);
} DRAWBOT_SupplierSuite1;

typedef struct DRAWBOT_PathSuite1 {
    SPErr (*MoveTo)(DRAWBOT_PathRef path, float x, float y);
    SPErr (*LineTo)(DRAWBOT_PathRef path, float x, float y);
    // Takes no start point, because the cubic curve continues from the path's current point.
    SPErr (*BezierTo)(DRAWBOT_PathRef path, const DRAWBOT_PointF32* c1, const DRAWBOT_PointF32* c2,
                      const DRAWBOT_PointF32* end);
    SPErr (*AddRect)(DRAWBOT_PathRef path, const DRAWBOT_RectF32* rect);
    /* The ellipse inscribed in rect. */
    SPErr (*AddEllipse)(DRAWBOT_PathRef path, const DRAWBOT_RectF32* rect);
    SPErr (*Close)(DRAWBOT_PathRef path);
} DRAWBOT_PathSuite1;

typedef struct DRAWBOT_SurfaceSuite1 {
    // Pair each push with a pop, on error exits too. The suite has no getter for the transform or
    // interpolation policy, so a caller cannot save and restore these by itself.
    SPErr (*PushStateStack)(DRAWBOT_SurfaceRef s);
    SPErr (*PopStateStack)(DRAWBOT_SurfaceRef s);
    SPErr (*GetClipBounds)(DRAWBOT_SurfaceRef s, DRAWBOT_Rect32* bounds);
    // Takes the colour directly, so a plain rectangle needs no brush or path and leaves nothing to
    // release.
    SPErr (*PaintRect)(DRAWBOT_SurfaceRef s, const DRAWBOT_ColorRGBA* color, const DRAWBOT_RectF32* rect);
    SPErr (*FillPath)(DRAWBOT_SurfaceRef s, DRAWBOT_BrushRef brush, DRAWBOT_PathRef path,
                      DRAWBOT_FillType fill);
    SPErr (*StrokePath)(DRAWBOT_SurfaceRef s, DRAWBOT_PenRef pen, DRAWBOT_PathRef path);
    /* origin = baseline start. */
    SPErr (*DrawString)(DRAWBOT_SurfaceRef s, DRAWBOT_BrushRef brush, DRAWBOT_FontRef font,
                        const DRAWBOT_UTF16Char* text, const DRAWBOT_PointF32* origin,
                        DRAWBOT_TextAlignment align, DRAWBOT_TextTruncation truncation,
                        float truncation_width);
    // There is no target size, so drawing an image at another scale goes through Transform.
    SPErr (*DrawImage)(DRAWBOT_SurfaceRef s, DRAWBOT_ImageRef image, const DRAWBOT_PointF32* origin,
                       float alpha);
    SPErr (*Transform)(DRAWBOT_SurfaceRef s, const DRAWBOT_MatrixF32* matrix);
    SPErr (*SetInterpolationPolicy)(DRAWBOT_SurfaceRef s, DRAWBOT_InterpolationPolicy policy);
    SPErr (*Flush)(DRAWBOT_SurfaceRef s);
} DRAWBOT_SurfaceSuite1;

// Suites are looked up by name and version at run time, so the compiler cannot notice a pair that
// does not match the struct the result is cast to.
#define kDRAWBOT_DrawSuite "DRAWBOT Draw Suite"
#define kDRAWBOT_DrawSuite_Version1 1
#define kDRAWBOT_SupplierSuite "DRAWBOT Supplier Suite"
#define kDRAWBOT_SupplierSuite_Version1 1
#define kDRAWBOT_PathSuite "DRAWBOT Path Suite"
#define kDRAWBOT_PathSuite_Version1 1
#define kDRAWBOT_SurfaceSuite "DRAWBOT Surface Suite"
#define kDRAWBOT_SurfaceSuite_Version1 1

#ifdef __cplusplus
}
#endif

#endif
