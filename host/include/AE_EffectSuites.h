// PF suites: host services an effect acquires through in_data->pica_basicP by name and version.
// Unless noted, calls return PF_Err_NONE, PF_Err_BAD_CALLBACK_PARAM (516) for a bad argument or an
// unknown effect_ref, PF_Err_OUT_OF_MEMORY (4) when the host refuses memory.
#ifndef QUORVALE_AE_EFFECT_SUITES_H
#define QUORVALE_AE_EFFECT_SUITES_H

#include "host/include/AE_Drawbot.h"
#include "host/include/AE_Effect.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- PF Handle Suite: the same store as in_data->utils ---- */
#define kPFHandleSuite "PF Handle Suite"
#define kPFHandleSuiteVersion1 1
#define kPFHandleSuiteVersion2 2
typedef struct PF_HandleSuite1 {
    /* A new zero-filled block, or NULL when refused. */
    PF_Handle (*host_new_handle)(A_u_longlong size);
    /* Pointer to the bytes (NULL for a bad handle); locks nest. */
    void* (*host_lock_handle)(PF_Handle h);
    void (*host_unlock_handle)(PF_Handle h);
    /* NULL is ignored. */
    void (*host_dispose_handle)(PF_Handle h);
    A_u_longlong (*host_get_handle_size)(PF_Handle h);
    /* Keeps the contents; new bytes are zero. 4 when refused (the old block stays valid). */
    PF_Err (*host_resize_handle)(A_u_longlong new_size, PF_Handle* h);
} PF_HandleSuite1;
typedef PF_HandleSuite1 PF_HandleSuite2;

/* ---- PF ANSI Callbacks Suite: C semantics ---- */
#define kPFANSISuite "PF ANSI Callbacks Suite"
#define kPFANSISuiteVersion1 1
typedef struct PF_ANSICallbacksSuite1 {
    int (*sprintf)(A_char* buffer, const A_char* format, ...);
    A_char* (*strcpy)(A_char* dst, const A_char* src);
} PF_ANSICallbacksSuite1;

/* ---- PF AE App Suite ---- */
#define kPFAppSuite "PF AE App Suite"
#define kPFAppSuiteVersion6 6
typedef struct PF_AppSuite6 {
    /* The pointer position in the event window's coordinates (the host's current input state). */
    PF_Err (*PF_GetMouse)(PF_ContextH contextH, PF_Point* mouse);
    /* Invalidates rect (NULL = the whole area) of the context's window; it is redrawn. */
    PF_Err (*PF_InvalidateRect)(PF_ContextH contextH, const PF_Rect* rect);
    /* Recorded. */
    PF_Err (*PF_SetCursor)(PF_CursorType cursor);
    /* Answered from the answer queue; 517 = cancelled. */
    PF_Err (*PF_AppColorPickerDialog)(const A_char* title, const PF_PixelFloat* start, PF_Boolean use_float,
                                      PF_PixelFloat* result);
    /* Redraws every custom UI. */
    PF_Err (*PF_RefreshAllWindows)(void);
    /* The host's UI background colour. */
    PF_Err (*PF_AppGetBgColor)(PF_PixelFloat* color);
    /* 0 = English. */
    PF_Err (*PF_AppGetLanguage)(A_long* language);
} PF_AppSuite6;

/* ---- PF AE Adv App Suite ---- */
#define kPFAdvAppSuite "PF AE Adv App Suite"
#define kPFAdvAppSuiteVersion2 2
typedef struct PF_AdvAppSuite2 {
    /* Info-panel text; recorded. */
    PF_Err (*PF_InfoDrawText)(const A_char* line1, const A_char* line2);
    /* Marks the project changed. */
    PF_Err (*PF_SetProjectDirty)(void);
    /* 1 when the project has unsaved changes. */
    PF_Err (*PF_IsProjectDirty)(PF_Boolean* dirty);
} PF_AdvAppSuite2;

/* ---- PF AdvItem Suite ---- */
typedef A_long PF_Step;
enum { PF_Step_FORWARD = 0, PF_Step_BACKWARD = 1 };
#define kPFAdvItemSuite "PF AdvItem Suite"
#define kPFAdvItemSuiteVersion1 1
typedef struct PF_AdvItemSuite1 {
    /* Moves the current time of the effect's comp by num_steps frames. */
    PF_Err (*PF_MoveTimeStep)(PF_ProgPtr effect_ref, PF_Step direction, A_long num_steps);
    /* Moves the active item's current time by num_steps frames. */
    PF_Err (*PF_MoveTimeStepActiveItem)(PF_Step direction, A_long num_steps);
    PF_Err (*PF_TouchActiveItem)(void);
    /* Drops the cached frames of the instance. */
    PF_Err (*PF_ForceRerender)(PF_ProgPtr effect_ref);
} PF_AdvItemSuite1;

/* ---- PF Effect Custom UI Suite ---- */
#define kPFEffectCustomUISuite "PF Effect Custom UI Suite"
#define kPFEffectCustomUISuiteVersion1 1
typedef struct PF_EffectCustomUISuite1 {
    /* The drawing reference; valid only during a DRAW event, 516 otherwise. */
    PF_Err (*PF_GetDrawingReference)(PF_ContextH contextH, DRAWBOT_DrawRef* ref);
} PF_EffectCustomUISuite1;

/* ---- PF Effect Custom UI Overlay Theme Suite ---- */
#define kPFEffectCustomUIOverlayThemeSuite "PF Effect Custom UI Overlay Theme Suite"
#define kPFEffectCustomUIOverlayThemeSuiteVersion1 1
typedef struct PF_EffectCustomUIOverlayThemeSuite1 {
    PF_Err (*PF_GetPreferredHandleColor)(PF_PixelFloat* color);
    PF_Err (*PF_GetPreferredForegroundColor)(PF_PixelFloat* color);
    PF_Err (*PF_GetPreferredShadowColor)(PF_PixelFloat* color);
} PF_EffectCustomUIOverlayThemeSuite1;

/* ---- PF Fill Matte Suite ---- */
#define kPFFillMatteSuite "PF Fill Matte Suite"
#define kPFFillMatteSuiteVersion2 2
typedef struct PF_FillMatteSuite2 {
    /* colour NULL = transparent black; rect NULL = whole world. The world's depth must match. */
    PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect,
                   PF_EffectWorld* world);
    PF_Err (*fill16)(PF_ProgPtr effect_ref, const PF_Pixel16* color, const PF_Rect* dst_rect,
                     PF_EffectWorld* world);
    PF_Err (*fill_float)(PF_ProgPtr effect_ref, const PF_PixelFloat* color, const PF_Rect* dst_rect,
                         PF_EffectWorld* world);
} PF_FillMatteSuite2;

/* ---- PF World Suite ---- */
typedef A_long PF_PixelFormat;
enum {
    PF_PixelFormat_INVALID = 0,
    PF_PixelFormat_ARGB32 = 1,
    PF_PixelFormat_ARGB64 = 2,
    PF_PixelFormat_ARGB128 = 3
};
#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2
typedef struct PF_WorldSuite2 {
    /* A new world owned by the caller (dispose it); clear = 1 zeroes it. */
    PF_Err (*PF_NewWorld)(PF_ProgPtr effect_ref, A_long width, A_long height, PF_Boolean clear,
                          PF_PixelFormat format, PF_EffectWorld* world);
    PF_Err (*PF_DisposeWorld)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
    /* 8-bit ARGB32, 16-bit ARGB64, float ARGB128. */
    PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* format);
} PF_WorldSuite2;

/* ---- PF Pixel Format Suite ---- */
#define kPFPixelFormatSuite "PF Pixel Format Suite"
#define kPFPixelFormatSuiteVersion1 1
typedef struct PF_PixelFormatSuite1 {
    PF_Err (*AddSupportedPixelFormat)(PF_ProgPtr effect_ref, PF_PixelFormat format);
    PF_Err (*ClearSupportedPixelFormats)(PF_ProgPtr effect_ref);
} PF_PixelFormatSuite1;

/* ---- PF World Transform Suite ---- */
#define kPFWorldTransformSuite "PF World Transform Suite"
#define kPFWorldTransformSuiteVersion1 1
typedef struct PF_WorldTransformSuite1 {
    /* Nearest-pixel copy, scaling when the sizes differ. Rects may be NULL. */
    PF_Err (*copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r,
                   PF_Rect* dst_r);
    /* Bilinear resampling copy. */
    PF_Err (*copy_hq)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r,
                      PF_Rect* dst_r);
} PF_WorldTransformSuite1;

/* ---- PF Param Utils Suite ---- */
#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion3 3
typedef struct PF_ParamUtilsSuite3 {
    /* Refreshes one parameter's UI from def (its ui_flags: PF_PUI_INVISIBLE hides it). */
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def);
    /* The 16-byte state of one parameter, or of all (PF_ParamIndex_CHECK_ALL*). Time range may be NULL.
       516 for a bad index. */
    PF_Err (*PF_GetCurrentState)(PF_ProgPtr effect_ref, PF_ParamIndex index, const A_Time* start,
                                 const A_Time* duration, PF_State* state);
    PF_Err (*PF_AreStatesIdentical)(PF_ProgPtr effect_ref, const PF_State* a, const PF_State* b,
                                    A_Boolean* identical);
    /* Number of keyframes of one parameter's stream (0 = none). */
    PF_Err (*PF_GetKeyframeCount)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long* count);
} PF_ParamUtilsSuite3;

/* ---- PF Path Data Suite (mask and text outlines) ----
   Segment j runs from vertex j (out tangent) to vertex j+1 (in tangent), wrapping when closed; an open
   outline of n vertices has n-1 segments. */
#define kPFPathDataSuite "PF Path Data Suite"
#define kPFPathDataSuiteVersion1 1
typedef struct PF_PathDataSuite1 {
    PF_Err (*PF_PathIsOpen)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, PF_Boolean* open);
    PF_Err (*PF_PathNumSegments)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long* num_segments);
    PF_Err (*PF_PathVertexInfo)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which_vertex,
                                PF_PathVertex* vertex);
    /* Prepares arc-length evaluation of a segment, sampled `frequency` times. */
    PF_Err (*PF_PathPrepareSegLength)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which_segment,
                                      A_long frequency, PF_PathSegPrepPtr* prep);
    PF_Err (*PF_PathGetSegLength)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which_segment,
                                  PF_PathSegPrepPtr* prep, PF_FpLong* length);
    /* The point at arc length `length` along the segment. */
    PF_Err (*PF_PathEvalSegLength)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, PF_PathSegPrepPtr* prep,
                                   A_long which_segment, PF_FpLong length, PF_FpLong* x, PF_FpLong* y);
    PF_Err (*PF_PathCleanupSegLength)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which_segment,
                                      PF_PathSegPrepPtr* prep);
} PF_PathDataSuite1;

#ifdef __cplusplus
}
#endif

#endif
