// AEGP suites: the project model (effects, streams, keyframes, layers, masks, comps, items, ...),
// memory, utility, rendering. Every call returns A_Err: 0 on success, 516 (PF_Err_BAD_CALLBACK_PARAM)
// for a bad handle, index or argument, 4 (PF_Err_OUT_OF_MEMORY) when the host refuses memory.
// Handles marked "dispose" belong to the caller.
#ifndef QUORVALE_AE_GENERAL_PLUG_H
#define QUORVALE_AE_GENERAL_PLUG_H

#include "host/include/AE_Effect.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Handles ---- */
typedef A_long AEGP_PluginID; /* callers pass 0, except to AEGP_RegisterWithAEGP */
typedef struct AEGP_OpaqueMemHandle* AEGP_MemHandle;
typedef A_u_longlong AEGP_MemSize;
typedef struct AEGP_OpaqueProject* AEGP_ProjectH;
typedef struct AEGP_OpaqueItem* AEGP_ItemH;
typedef struct AEGP_OpaqueComp* AEGP_CompH;
typedef struct AEGP_OpaqueFootage* AEGP_FootageH;
typedef struct AEGP_OpaqueLayer* AEGP_LayerH;
typedef struct AEGP_OpaqueEffectRef* AEGP_EffectRefH;
typedef struct AEGP_OpaqueStreamRef* AEGP_StreamRefH;
typedef struct AEGP_OpaqueMaskRef* AEGP_MaskRefH;
typedef struct AEGP_OpaqueMaskOutlineVal* AEGP_MaskOutlineValH;
typedef struct AEGP_OpaqueTextOutlines* AEGP_TextOutlinesH;
typedef struct AEGP_OpaqueTextDocument* AEGP_TextDocumentH;
typedef struct AEGP_OpaqueWorld* AEGP_WorldH;
typedef struct AEGP_OpaqueRenderOptions* AEGP_RenderOptionsH;
typedef struct AEGP_OpaqueLayerRenderOptions* AEGP_LayerRenderOptionsH;
typedef struct AEGP_OpaqueFrameReceipt* AEGP_FrameReceiptH;
typedef struct AEGP_OpaqueCollection2* AEGP_Collection2H;
typedef struct AEGP_OpaqueMarkerVal* AEGP_MarkerValP;

typedef A_long AEGP_InstalledEffectKey;
#define AEGP_InstalledEffectKey_NONE 0
typedef A_long AEGP_LayerIDVal;
typedef A_long AEGP_MaskIDVal;
typedef A_long AEGP_ItemID;
typedef A_long AEGP_KeyframeIndex;
typedef A_long AEGP_EffectIndex;
typedef A_long AEGP_SubLayerIndex;

#define AEGP_MAX_ITEM_NAME_SIZE 256
#define AEGP_MAX_LAYER_NAME_SIZE 256
#define AEGP_MAX_EFFECT_MATCH_NAME_SIZE 48
#define AEGP_MAX_EFFECT_NAME_SIZE 48
#define AEGP_MAX_EFFECT_CATEGORY_NAME_SIZE 48
#define AEGP_MAX_STREAM_NAME_SIZE 1024
#define AEGP_MAX_STREAM_UNITS_SIZE 32

/* ---- Memory Suite ---- */
typedef A_long AEGP_MemFlag;
enum { AEGP_MemFlag_NONE = 0, AEGP_MemFlag_CLEAR = 1, AEGP_MemFlag_QUIET = 2 };
#define kAEGPMemorySuite "AEGP Memory Suite"
#define kAEGPMemorySuiteVersion1 1
typedef struct AEGP_MemorySuite1 {
    /* A new block. Not cleared unless AEGP_MemFlag_CLEAR: the host fills it with a pattern (0xA5).
       4 when refused (budget or injected failure). */
    A_Err (*AEGP_NewMemHandle)(AEGP_PluginID plugin_id, const A_char* what, AEGP_MemSize size,
                               AEGP_MemFlag flags, AEGP_MemHandle* memH);
    A_Err (*AEGP_FreeMemHandle)(AEGP_MemHandle memH);
    A_Err (*AEGP_LockMemHandle)(AEGP_MemHandle memH, void** ptr);
    A_Err (*AEGP_UnlockMemHandle)(AEGP_MemHandle memH);
    A_Err (*AEGP_GetMemHandleSize)(AEGP_MemHandle memH, AEGP_MemSize* size);
    /* Keeps the contents; 4 when refused (the old block stays valid). */
    A_Err (*AEGP_ResizeMemHandle)(const A_char* what, AEGP_MemSize new_size, AEGP_MemHandle memH);
    A_Err (*AEGP_SetMemReportingOn)(A_Boolean turn_on);
    /* Live handles and their total size. */
    A_Err (*AEGP_GetMemStats)(AEGP_PluginID plugin_id, A_long* count, A_long* size);
} AEGP_MemorySuite1;

/* ---- Utility Suite ---- */
#define kAEGPUtilitySuite "AEGP Utility Suite"
#define kAEGPUtilitySuiteVersion6 6
#define kAEGPUtilitySuiteVersion11 11
typedef struct AEGP_UtilitySuite6 {
    /* Recorded. */
    A_Err (*AEGP_ReportInfo)(AEGP_PluginID plugin_id, const A_char* info);
    /* A nested start joins the open group. */
    A_Err (*AEGP_StartUndoGroup)(const A_char* undo_name);
    /* Closes the open group; harmless without one. */
    A_Err (*AEGP_EndUndoGroup)(void);
    /* A non-zero id. global_refcon may be NULL. */
    A_Err (*AEGP_RegisterWithAEGP)(void* global_refcon, const A_char* plugin_name, AEGP_PluginID* plugin_id);
    /* Runs the fixed-form script runner. result and error are UTF-8 memory handles (NUL-terminated) that
       the caller frees; either may be NULL. A text the runner does not know: error text set, result empty,
       returns 0. */
    A_Err (*AEGP_ExecuteScript)(AEGP_PluginID plugin_id, const A_char* utf8_script,
                                A_Boolean platform_encoding, AEGP_MemHandle* result, AEGP_MemHandle* error);
    /* Main thread: answered 1 on the UI thread. */
    A_Err (*AEGP_IsMainThread)(A_Boolean* is_main);
    A_Err (*AEGP_GetMainHWND)(void* main_hwnd);
    /* Status-bar text; recorded. */
    A_Err (*AEGP_WriteToOSConsole)(const A_char* text);
} AEGP_UtilitySuite6;
typedef AEGP_UtilitySuite6 AEGP_UtilitySuite11;

/* ---- Effect Suite ---- */
typedef A_long AEGP_EffectFlags;
enum { AEGP_EffectFlags_NONE = 0, AEGP_EffectFlags_ACTIVE = 1L << 0, AEGP_EffectFlags_AUDIO_ONLY = 1L << 1 };
#define kAEGPEffectSuite "AEGP Effect Suite"
#define kAEGPEffectSuiteVersion2 2
#define kAEGPEffectSuiteVersion3 3
typedef struct AEGP_EffectSuite2 {
    A_Err (*AEGP_GetLayerNumEffects)(AEGP_LayerH layer, A_long* num_effects);
    /* dispose */
    A_Err (*AEGP_GetLayerEffectByIndex)(AEGP_PluginID plugin_id, AEGP_LayerH layer, AEGP_EffectIndex index,
                                        AEGP_EffectRefH* effect);
    A_Err (*AEGP_GetInstalledKeyFromLayerEffect)(AEGP_EffectRefH effect, AEGP_InstalledEffectKey* key);
    /* The parameter's type and value union at the current time. */
    A_Err (*AEGP_GetEffectParamUnionByIndex)(AEGP_PluginID plugin_id, AEGP_EffectRefH effect,
                                             PF_ParamIndex index, PF_ParamType* type,
                                             PF_ParamDefUnion* value);
    A_Err (*AEGP_GetEffectFlags)(AEGP_EffectRefH effect, AEGP_EffectFlags* flags);
    A_Err (*AEGP_SetEffectFlags)(AEGP_EffectRefH effect, AEGP_EffectFlags mask, AEGP_EffectFlags flags);
    A_Err (*AEGP_ReorderEffect)(AEGP_EffectRefH effect, A_long index);
    /* Sends COMPLETELY_GENERAL to the target with `extra` passed by address; the target answers in
       place. A record sent to the calling instance itself is not delivered: 0 and the record untouched. */
    A_Err (*AEGP_EffectCallGeneric)(AEGP_PluginID plugin_id, AEGP_EffectRefH effect, const A_Time* time,
                                    PF_Cmd cmd, void* extra);
    A_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effect);
    /* A new instance appended last; global, params and sequence setup have run when it returns. dispose */
    A_Err (*AEGP_ApplyEffect)(AEGP_PluginID plugin_id, AEGP_LayerH layer, AEGP_InstalledEffectKey key,
                              AEGP_EffectRefH* effect);
    /* SEQUENCE_SETDOWN and removal; undoable. The handle stays to be disposed. */
    A_Err (*AEGP_DeleteLayerEffect)(AEGP_EffectRefH effect);
    A_Err (*AEGP_GetNumInstalledEffects)(A_long* num);
    /* key NONE gives the first; the last gives NONE. */
    A_Err (*AEGP_GetNextInstalledEffect)(AEGP_InstalledEffectKey key, AEGP_InstalledEffectKey* next);
    A_Err (*AEGP_GetEffectName)(AEGP_InstalledEffectKey key, A_char* name);            /* 48 bytes */
    A_Err (*AEGP_GetEffectMatchName)(AEGP_InstalledEffectKey key, A_char* match_name); /* 48 bytes */
    A_Err (*AEGP_GetEffectCategory)(AEGP_InstalledEffectKey key, A_char* category);    /* 48 bytes */
    /* A new instance placed after the source (flattened sequence data, arbitrary values copied). dispose */
    A_Err (*AEGP_DuplicateEffect)(AEGP_EffectRefH original, AEGP_EffectRefH* dup);
} AEGP_EffectSuite2;
typedef AEGP_EffectSuite2 AEGP_EffectSuite3;

/* ---- Stream Suite ---- */
typedef A_long AEGP_StreamType;
enum {
    AEGP_StreamType_NO_DATA = 0,
    AEGP_StreamType_ThreeD_SPATIAL = 1,
    AEGP_StreamType_ThreeD = 2,
    AEGP_StreamType_TwoD_SPATIAL = 3,
    AEGP_StreamType_TwoD = 4,
    AEGP_StreamType_OneD = 5,
    AEGP_StreamType_COLOR = 6,
    AEGP_StreamType_ARB = 7,
    AEGP_StreamType_MARKER = 8,
    AEGP_StreamType_LAYER_ID = 9,
    AEGP_StreamType_MASK_ID = 10,
    AEGP_StreamType_MASK = 11,
    AEGP_StreamType_TEXT_DOCUMENT = 12
};

/* Layer stream selectors. */
typedef A_long AEGP_LayerStream;
enum {
    AEGP_LayerStream_NONE = -1,
    AEGP_LayerStream_ANCHORPOINT = 0,
    AEGP_LayerStream_POINT_OF_INTEREST = 0, /* cameras and lights */
    AEGP_LayerStream_POSITION = 1,
    AEGP_LayerStream_SCALE = 2,
    AEGP_LayerStream_ROTATION = 3,
    AEGP_LayerStream_ROTATE_Z = 3,
    AEGP_LayerStream_OPACITY = 4,
    AEGP_LayerStream_ORIENTATION = 8,
    AEGP_LayerStream_ROTATE_X = 9,
    AEGP_LayerStream_ROTATE_Y = 10,
    AEGP_LayerStream_ZOOM = 11,
    AEGP_LayerStream_DEPTH_OF_FIELD = 12,
    AEGP_LayerStream_FOCUS_DISTANCE = 13,
    AEGP_LayerStream_APERTURE = 14,
    AEGP_LayerStream_BLUR_LEVEL = 15,
    AEGP_LayerStream_INTENSITY = 16,
    AEGP_LayerStream_COLOR = 17,
    AEGP_LayerStream_CONE_ANGLE = 18,
    AEGP_LayerStream_CONE_FEATHER = 19,
    AEGP_LayerStream_SHADOW_DARKNESS = 20,
    AEGP_LayerStream_SHADOW_DIFFUSION = 21,
    AEGP_LayerStream_CASTS_SHADOWS = 28,
    AEGP_LayerStream_LIGHT_FALLOFF_RADIUS = 41,
    AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE = 42
};

enum {
    AEGP_MaskStream_OUTLINE = 400,
    AEGP_MaskStream_OPACITY = 401,
    AEGP_MaskStream_FEATHER = 402,
    AEGP_MaskStream_EXPANSION = 403
};

typedef A_long AEGP_LTimeMode;
enum { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };

typedef struct AEGP_TwoDVal {
    A_FpLong x, y;
} AEGP_TwoDVal;
typedef struct AEGP_ThreeDVal {
    A_FpLong x, y, z;
} AEGP_ThreeDVal;
typedef struct AEGP_FourDVal {
    A_FpLong a, b, c, d;
} AEGP_FourDVal;
typedef struct AEGP_ColorVal {
    A_FpLong alphaF, redF, greenF, blueF; /* 0..1 */
} AEGP_ColorVal;
typedef A_FpLong AEGP_OneDVal;
typedef PF_Handle AEGP_ArbBlockVal;

typedef union AEGP_StreamVal2 {
    AEGP_FourDVal four_d;
    AEGP_ThreeDVal three_d;
    AEGP_TwoDVal two_d;
    AEGP_OneDVal one_d; /* checkbox, slider, angle, popup (1-based) */
    AEGP_ColorVal color;
    AEGP_ArbBlockVal arbH;
    AEGP_MarkerValP markerP;
    AEGP_LayerIDVal layer_id;
    AEGP_MaskIDVal mask_id;
    AEGP_MaskOutlineValH mask;
    AEGP_TextDocumentH text_documentH;
} AEGP_StreamVal2;

/* A value read from a stream; dispose it with AEGP_DisposeStreamValue. */
typedef struct AEGP_StreamValue2 {
    AEGP_StreamRefH streamH;
    AEGP_StreamVal2 val;
} AEGP_StreamValue2;

#define kAEGPStreamSuite "AEGP Stream Suite"
#define kAEGPStreamSuiteVersion7 7
#define kAEGPStreamSuiteVersion9 9
typedef struct AEGP_StreamSuite7 {
    /* dispose */
    A_Err (*AEGP_GetNewLayerStream)(AEGP_PluginID plugin_id, AEGP_LayerH layer, AEGP_LayerStream which,
                                    AEGP_StreamRefH* stream);
    /* num_params of the effect, counting index 0 (the input layer). */
    A_Err (*AEGP_GetEffectNumParamStreams)(AEGP_EffectRefH effect, A_long* num);
    /* dispose */
    A_Err (*AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID plugin_id, AEGP_EffectRefH effect,
                                            PF_ParamIndex index, AEGP_StreamRefH* stream);
    /* dispose */
    A_Err (*AEGP_GetNewMaskStream)(AEGP_PluginID plugin_id, AEGP_MaskRefH mask, A_long which,
                                   AEGP_StreamRefH* stream);
    A_Err (*AEGP_DisposeStream)(AEGP_StreamRefH stream);
    /* Up to 1024 bytes with the NUL. */
    A_Err (*AEGP_GetStreamName)(AEGP_StreamRefH stream, A_Boolean force_english, A_char* name);
    A_Err (*AEGP_GetStreamUnitsText)(AEGP_StreamRefH stream, A_Boolean force_english, A_char* units);
    A_Err (*AEGP_GetStreamType)(AEGP_StreamRefH stream, AEGP_StreamType* type);
    /* Value at a time; expressions are never evaluated, so both pre_expression settings read the same. */
    A_Err (*AEGP_GetNewStreamValue)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_LTimeMode mode,
                                    const A_Time* time, A_Boolean pre_expression, AEGP_StreamValue2* value);
    A_Err (*AEGP_DisposeStreamValue)(AEGP_StreamValue2* value);
    /* Sets the static value (undoable). An arbitrary value is copied; the caller keeps its own. */
    A_Err (*AEGP_SetStreamValue)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_StreamValue2* value);
    A_Err (*AEGP_GetLayerStreamValue)(AEGP_LayerH layer, AEGP_LayerStream which, AEGP_LTimeMode mode,
                                      const A_Time* time, A_Boolean pre_expression, AEGP_StreamVal2* value,
                                      AEGP_StreamType* type);
    /* Keyframes, or an enabled expression. */
    A_Err (*AEGP_IsStreamTimevarying)(AEGP_StreamRefH stream, A_Boolean* varies);
    /* 0 for CANNOT_TIME_VARY parameters. */
    A_Err (*AEGP_CanVaryOverTime)(AEGP_StreamRefH stream, A_Boolean* can_vary);
    A_Err (*AEGP_GetExpressionState)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, A_Boolean* enabled);
    A_Err (*AEGP_SetExpressionState)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, A_Boolean enabled);
    /* A UTF-8 memory handle the caller frees. */
    A_Err (*AEGP_GetExpression)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_MemHandle* utf8);
    A_Err (*AEGP_SetExpression)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, const A_char* utf8);
    /* dispose */
    A_Err (*AEGP_DuplicateStreamRef)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_StreamRefH* dup);
} AEGP_StreamSuite7;
typedef AEGP_StreamSuite7 AEGP_StreamSuite9;

/* ---- Dynamic Stream Suite ---- */
typedef A_long AEGP_DynStreamFlags;
enum {
    AEGP_DynStreamFlag_ACTIVE_EYEBALL = 1L << 0,
    AEGP_DynStreamFlag_HIDDEN = 1L << 1,
    AEGP_DynStreamFlag_DISABLED = 1L << 4,
    AEGP_DynStreamFlag_ELIDED = 1L << 5
};
typedef A_long AEGP_StreamGroupingType;
enum {
    AEGP_StreamGroupingType_NONE = -1,
    AEGP_StreamGroupingType_LEAF = 0,
    AEGP_StreamGroupingType_NAMED_GROUP = 1,
    AEGP_StreamGroupingType_INDEXED_GROUP = 2
};

#define kAEGPDynamicStreamSuite "AEGP Dynamic Stream Suite"
#define kAEGPDynamicStreamSuiteVersion2 2
#define kAEGPDynamicStreamSuiteVersion5 5
typedef struct AEGP_DynamicStreamSuite2 {
    /* The layer's root group stream. dispose */
    A_Err (*AEGP_GetNewStreamRefForLayer)(AEGP_PluginID plugin_id, AEGP_LayerH layer,
                                          AEGP_StreamRefH* stream);
    /* The effect's own group stream. dispose */
    A_Err (*AEGP_GetNewStreamRefForEffect)(AEGP_PluginID plugin_id, AEGP_EffectRefH effect,
                                           AEGP_StreamRefH* stream);
    /* Parameter stream -> its effect's group stream; effect group -> the layer's effects group. dispose */
    A_Err (*AEGP_GetNewParentStreamRef)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream,
                                        AEGP_StreamRefH* parent);
    /* An effect group stream: the effect's index on the layer; a parameter stream: its index. */
    A_Err (*AEGP_GetStreamIndexInParent)(AEGP_StreamRefH stream, A_long* index);
    A_Err (*AEGP_GetStreamGroupingType)(AEGP_StreamRefH stream, AEGP_StreamGroupingType* type);
    A_Err (*AEGP_GetNumStreamsInGroup)(AEGP_StreamRefH stream, A_long* num);
    A_Err (*AEGP_GetDynamicStreamFlags)(AEGP_StreamRefH stream, AEGP_DynStreamFlags* flags);
    /* Sets or clears one flag (HIDDEN hides a parameter or a whole effect); saved with the project. */
    A_Err (*AEGP_SetDynamicStreamFlag)(AEGP_StreamRefH stream, AEGP_DynStreamFlags one_flag,
                                       A_Boolean undoable, A_Boolean set);
    /* dispose */
    A_Err (*AEGP_GetNewStreamRefByIndex)(AEGP_PluginID plugin_id, AEGP_StreamRefH parent, A_long index,
                                         AEGP_StreamRefH* stream);
    /* Renames a group stream (the effect instance): up to 255 characters, '%' kept. */
    A_Err (*AEGP_SetStreamName)(AEGP_StreamRefH stream, const A_UTF16Char* name);
    /* The match name of a stream (an effect group: its match name). 48 bytes. */
    A_Err (*AEGP_GetMatchName)(AEGP_StreamRefH stream, A_char* match_name);
    /* The effect of a group or parameter stream. dispose */
    A_Err (*AEGP_GetNewEffectForStream)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream,
                                        AEGP_EffectRefH* effect);
    /* A UTF-8 name, for callers without UTF-16. */
    A_Err (*AEGP_SetStreamNameUTF8)(AEGP_StreamRefH stream, const A_char* name);
} AEGP_DynamicStreamSuite2;
typedef AEGP_DynamicStreamSuite2 AEGP_DynamicStreamSuite5;

/* ---- Keyframe Suite ---- */
#define kAEGPKeyframeSuite "AEGP Keyframe Suite"
#define kAEGPKeyframeSuiteVersion3 3
#define kAEGPKeyframeSuiteVersion4 4
typedef struct AEGP_KeyframeSuite3 {
    /* 0 = none. */
    A_Err (*AEGP_GetStreamNumKFs)(AEGP_StreamRefH stream, A_long* num);
    A_Err (*AEGP_GetKeyframeTime)(AEGP_StreamRefH stream, AEGP_KeyframeIndex index, AEGP_LTimeMode mode,
                                  A_Time* time);
    /* A keyframe at that time is reused; else a new one holding the current value. */
    A_Err (*AEGP_InsertKeyframe)(AEGP_StreamRefH stream, AEGP_LTimeMode mode, const A_Time* time,
                                 AEGP_KeyframeIndex* index);
    A_Err (*AEGP_DeleteKeyframe)(AEGP_StreamRefH stream, AEGP_KeyframeIndex index);
    /* dispose the value */
    A_Err (*AEGP_GetNewKeyframeValue)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream,
                                      AEGP_KeyframeIndex index, AEGP_StreamValue2* value);
    A_Err (*AEGP_SetKeyframeValue)(AEGP_StreamRefH stream, AEGP_KeyframeIndex index,
                                   const AEGP_StreamValue2* value);
} AEGP_KeyframeSuite3;
typedef AEGP_KeyframeSuite3 AEGP_KeyframeSuite4;

/* ---- Layer Suite ---- */
typedef A_long AEGP_ObjectType;
enum {
    AEGP_ObjectType_NONE = -1,
    AEGP_ObjectType_AV = 0,
    AEGP_ObjectType_LIGHT = 1,
    AEGP_ObjectType_CAMERA = 2,
    AEGP_ObjectType_TEXT = 3,
    AEGP_ObjectType_VECTOR = 4
};
typedef A_long AEGP_LayerFlags;
enum {
    AEGP_LayerFlag_NONE = 0,
    AEGP_LayerFlag_VIDEO_ACTIVE = 0x1,
    AEGP_LayerFlag_ADJUSTMENT_LAYER = 0x200,
    AEGP_LayerFlag_LAYER_IS_3D = 0x800,
    AEGP_LayerFlag_NULL_LAYER = 0x10000
};
#define kAEGPLayerSuite "AEGP Layer Suite"
#define kAEGPLayerSuiteVersion5 5
#define kAEGPLayerSuiteVersion10 10
#define kAEGPLayerSuiteVersion11 11
#define kAEGPLayerSuiteVersion13 13
typedef struct AEGP_LayerSuite5 {
    A_Err (*AEGP_GetCompNumLayers)(AEGP_CompH comp, A_long* num);
    /* 0-based, stacking order (0 = top). */
    A_Err (*AEGP_GetCompLayerByIndex)(AEGP_CompH comp, A_long index, AEGP_LayerH* layer);
    A_Err (*AEGP_GetActiveLayer)(AEGP_LayerH* layer);
    A_Err (*AEGP_GetLayerIndex)(AEGP_LayerH layer, A_long* index);
    A_Err (*AEGP_GetLayerSourceItem)(AEGP_LayerH layer, AEGP_ItemH* item);
    A_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layer, AEGP_CompH* comp);
    /* Either out may be NULL; UTF-8, 256 bytes each. */
    A_Err (*AEGP_GetLayerName)(AEGP_LayerH layer, A_char* layer_name, A_char* source_name);
    A_Err (*AEGP_GetLayerFlags)(AEGP_LayerH layer, AEGP_LayerFlags* flags);
    /* Undoable. */
    A_Err (*AEGP_SetLayerFlag)(AEGP_LayerH layer, AEGP_LayerFlags single_flag, A_Boolean value);
    A_Err (*AEGP_IsVideoActive)(AEGP_LayerH layer, AEGP_LTimeMode mode, const A_Time* time,
                                A_Boolean* active);
    A_Err (*AEGP_GetLayerInPoint)(AEGP_LayerH layer, AEGP_LTimeMode mode, A_Time* in_point);
    A_Err (*AEGP_GetLayerDuration)(AEGP_LayerH layer, AEGP_LTimeMode mode, A_Time* duration);
    A_Err (*AEGP_GetLayerToWorldXform)(AEGP_LayerH layer, const A_Time* comp_time, A_Matrix4* xform);
    A_Err (*AEGP_GetLayerToWorldXformFromView)(AEGP_LayerH layer, const A_Time* view_time,
                                               const A_Time* comp_time, A_Matrix4* xform);
    A_Err (*AEGP_GetLayerID)(AEGP_LayerH layer, AEGP_LayerIDVal* id);
    /* 516 when the comp has no layer of that ID. */
    A_Err (*AEGP_GetLayerFromLayerID)(AEGP_CompH comp, AEGP_LayerIDVal id, AEGP_LayerH* layer);
    A_Err (*AEGP_GetLayerObjectType)(AEGP_LayerH layer, AEGP_ObjectType* type);
    A_Err (*AEGP_IsAddLayerValid)(AEGP_ItemH item, AEGP_CompH comp, A_Boolean* valid);
    /* A new layer of the item, on top. */
    A_Err (*AEGP_AddLayer)(AEGP_ItemH item, AEGP_CompH comp, AEGP_LayerH* layer);
    A_Err (*AEGP_GetLayerParent)(AEGP_LayerH layer, AEGP_LayerH* parent);
    A_Err (*AEGP_SetLayerName)(AEGP_LayerH layer, const A_char* name);
    /* Takes the layer and the effects on it out of its comp; undoable inside an undo group. */
    A_Err (*AEGP_DeleteLayer)(AEGP_LayerH layer);
    /* A time of the layer's comp as the layer's own time (0 at the layer's in point), same scale. */
    A_Err (*AEGP_ConvertCompToLayerTime)(AEGP_LayerH layer, const A_Time* comp_time, A_Time* layer_time);
} AEGP_LayerSuite5;
typedef AEGP_LayerSuite5 AEGP_LayerSuite10;
typedef AEGP_LayerSuite5 AEGP_LayerSuite11;
typedef AEGP_LayerSuite5 AEGP_LayerSuite13;

/* ---- Layer Mask Suite ---- */
#define kAEGPLayerMaskSuite "AEGP Layer Mask Suite"
#define kAEGPLayerMaskSuiteVersion6 6
typedef struct AEGP_LayerMaskSuite6 {
    A_Err (*AEGP_GetLayerNumMasks)(AEGP_LayerH layer, A_long* num);
    /* dispose */
    A_Err (*AEGP_GetLayerMaskByIndex)(AEGP_LayerH layer, A_long index, AEGP_MaskRefH* mask);
    A_Err (*AEGP_DisposeMask)(AEGP_MaskRefH mask);
    A_Err (*AEGP_GetMaskID)(AEGP_MaskRefH mask, AEGP_MaskIDVal* id);
    /* A new closed empty mask, appended. dispose */
    A_Err (*AEGP_CreateNewMask)(AEGP_LayerH layer, AEGP_MaskRefH* mask, A_long* index);
    A_Err (*AEGP_DeleteMaskFromLayer)(AEGP_MaskRefH mask);
    /* UTF-8, 256 bytes. */
    A_Err (*AEGP_GetMaskName)(AEGP_MaskRefH mask, A_char* name);
    A_Err (*AEGP_SetMaskName)(AEGP_MaskRefH mask, const A_char* name);
} AEGP_LayerMaskSuite6;

/* ---- Mask Outline Suite (the value of the mask outline stream) ---- */
typedef PF_PathVertex AEGP_MaskVertex;
#define kAEGPMaskOutlineSuite "AEGP Mask Outline Suite"
#define kAEGPMaskOutlineSuiteVersion3 3
typedef struct AEGP_MaskOutlineSuite3 {
    A_Err (*AEGP_IsMaskOutlineOpen)(AEGP_MaskOutlineValH outline, A_Boolean* open);
    A_Err (*AEGP_SetMaskOutlineOpen)(AEGP_MaskOutlineValH outline, A_Boolean open);
    /* n vertices: n segments when closed, n-1 when open. */
    A_Err (*AEGP_GetMaskOutlineNumSegments)(AEGP_MaskOutlineValH outline, A_long* num_segments);
    A_Err (*AEGP_GetMaskOutlineVertexInfo)(AEGP_MaskOutlineValH outline, A_long which,
                                           AEGP_MaskVertex* vertex);
    A_Err (*AEGP_SetMaskOutlineVertexInfo)(AEGP_MaskOutlineValH outline, A_long which,
                                           const AEGP_MaskVertex* vertex);
    /* Inserts a vertex before `index` (index = count appends). */
    A_Err (*AEGP_CreateVertex)(AEGP_MaskOutlineValH outline, A_long index);
    A_Err (*AEGP_DeleteVertex)(AEGP_MaskOutlineValH outline, A_long index);
    A_Err (*AEGP_GetMaskOutlineNumVertices)(AEGP_MaskOutlineValH outline, A_long* num);
} AEGP_MaskOutlineSuite3;

/* ---- Text Layer Suite ---- */
#define kAEGPTextLayerSuite "AEGP Text Layer Suite"
#define kAEGPTextLayerSuiteVersion1 1
typedef struct AEGP_TextLayerSuite1 {
    /* Glyph outlines at a time: closed contours in layer pixels, inner contours separate. dispose */
    A_Err (*AEGP_GetNewTextOutlines)(AEGP_LayerH layer, const A_Time* layer_time,
                                     AEGP_TextOutlinesH* outlines);
    A_Err (*AEGP_DisposeTextOutlines)(AEGP_TextOutlinesH outlines);
    A_Err (*AEGP_GetNumTextOutlines)(AEGP_TextOutlinesH outlines, A_long* num);
    /* Usable with the PF Path Data suite; owned by the outlines. */
    A_Err (*AEGP_GetIndexedTextOutline)(AEGP_TextOutlinesH outlines, A_long index, PF_PathOutlinePtr* path);
} AEGP_TextLayerSuite1;

/* ---- Item Suite ---- */
typedef A_long AEGP_ItemType;
enum {
    AEGP_ItemType_NONE = 0,
    AEGP_ItemType_FOLDER = 1,
    AEGP_ItemType_COMP = 2,
    AEGP_ItemType_SOLID_defunct = 3,
    AEGP_ItemType_FOOTAGE = 4
};
#define kAEGPItemSuite "AEGP Item Suite"
#define kAEGPItemSuiteVersion7 7
#define kAEGPItemSuiteVersion13 13
typedef struct AEGP_ItemSuite7 {
    A_Err (*AEGP_GetFirstProjItem)(AEGP_ProjectH project, AEGP_ItemH* item);
    /* NULL after the last. */
    A_Err (*AEGP_GetNextProjItem)(AEGP_ProjectH project, AEGP_ItemH item, AEGP_ItemH* next);
    A_Err (*AEGP_GetActiveItem)(AEGP_ItemH* item);
    A_Err (*AEGP_GetItemType)(AEGP_ItemH item, AEGP_ItemType* type);
    A_Err (*AEGP_GetItemID)(AEGP_ItemH item, AEGP_ItemID* id);
    /* UTF-8, 256 bytes. */
    A_Err (*AEGP_GetItemName)(AEGP_ItemH item, A_char* name);
    A_Err (*AEGP_SetItemName)(AEGP_ItemH item, const A_char* name);
    A_Err (*AEGP_GetItemDuration)(AEGP_ItemH item, A_Time* duration);
    A_Err (*AEGP_GetItemCurrentTime)(AEGP_ItemH item, A_Time* time);
    A_Err (*AEGP_GetItemDimensions)(AEGP_ItemH item, A_long* width, A_long* height);
    A_Err (*AEGP_GetItemPixelAspectRatio)(AEGP_ItemH item, A_Ratio* ratio);
    A_Err (*AEGP_GetItemParentFolder)(AEGP_ItemH item, AEGP_ItemH* folder);
    A_Err (*AEGP_SetItemParentFolder)(AEGP_ItemH item, AEGP_ItemH folder);
    A_Err (*AEGP_CreateNewFolder)(const A_char* name, AEGP_ItemH parent, AEGP_ItemH* folder);
} AEGP_ItemSuite7;
typedef AEGP_ItemSuite7 AEGP_ItemSuite13;

/* ---- Comp Suite ---- */
#define kAEGPCompSuite "AEGP Comp Suite"
#define kAEGPCompSuiteVersion14 14
typedef struct AEGP_CompSuite14 {
    A_Err (*AEGP_GetCompFromItem)(AEGP_ItemH item, AEGP_CompH* comp);
    A_Err (*AEGP_GetItemFromComp)(AEGP_CompH comp, AEGP_ItemH* item);
    A_Err (*AEGP_GetCompFramerate)(AEGP_CompH comp, A_FpLong* fps);
    A_Err (*AEGP_GetCompWorkAreaStart)(AEGP_CompH comp, A_Time* start);
    A_Err (*AEGP_GetCompWorkAreaDuration)(AEGP_CompH comp, A_Time* duration);
    /* Undoable. */
    A_Err (*AEGP_SetCompWorkAreaStartAndDuration)(AEGP_CompH comp, const A_Time* start,
                                                  const A_Time* duration);
    /* The selection as a new collection. dispose */
    A_Err (*AEGP_GetNewCollectionFromCompSelection)(AEGP_PluginID plugin_id, AEGP_CompH comp,
                                                    AEGP_Collection2H* collection);
    /* The collection becomes the selection; the host takes it. */
    A_Err (*AEGP_SetSelection)(AEGP_CompH comp, AEGP_Collection2H collection);
    /* A copy in the same folder. */
    A_Err (*AEGP_DuplicateComp)(AEGP_CompH comp, AEGP_CompH* dup);
    A_Err (*AEGP_CreateNullInComp)(const A_char* name, AEGP_CompH comp, const A_Time* duration,
                                   AEGP_LayerH* layer);
    /* Footage signature "Soli". */
    A_Err (*AEGP_CreateSolidInComp)(const A_char* name, A_long width, A_long height, const PF_Pixel* color,
                                    AEGP_CompH comp, const A_Time* duration, AEGP_LayerH* layer);
    A_Err (*AEGP_CreateLightInComp)(const A_char* name, AEGP_CompH comp, const A_FloatPoint* centre,
                                    AEGP_LayerH* layer);
    A_Err (*AEGP_CreateCameraInComp)(const A_char* name, AEGP_CompH comp, const A_FloatPoint* centre,
                                     AEGP_LayerH* layer);
    A_Err (*AEGP_GetCompBGColor)(AEGP_CompH comp, AEGP_ColorVal* color);
    A_Err (*AEGP_GetCompFrameDuration)(AEGP_CompH comp, A_Time* duration);
} AEGP_CompSuite14;

/* ---- Camera and Light Suites ---- */
typedef A_long AEGP_CameraType;
enum { AEGP_CameraType_NONE = -1, AEGP_CameraType_PERSPECTIVE = 0, AEGP_CameraType_ORTHOGRAPHIC = 1 };
typedef A_long AEGP_FilmSizeUnits;
enum {
    AEGP_FilmSizeUnits_NONE = 0,
    AEGP_FilmSizeUnits_HORIZONTAL = 1,
    AEGP_FilmSizeUnits_VERTICAL = 2,
    AEGP_FilmSizeUnits_DIAGONAL = 3
};
#define kAEGPCameraSuite "AEGP Camera Suite"
#define kAEGPCameraSuiteVersion2 2
typedef struct AEGP_CameraSuite2 {
    /* The comp's active camera layer at a time, or NULL. */
    A_Err (*AEGP_GetCamera)(PF_ProgPtr effect_ref, const A_Time* comp_time, AEGP_LayerH* camera_layer);
    A_Err (*AEGP_GetCameraType)(AEGP_LayerH camera_layer, AEGP_CameraType* type);
    A_Err (*AEGP_GetDefaultCameraDistanceToImagePlane)(AEGP_CompH comp, A_FpLong* distance);
    A_Err (*AEGP_GetCameraFilmSize)(AEGP_LayerH camera_layer, AEGP_FilmSizeUnits* units, A_FpLong* film_size);
    A_Err (*AEGP_SetCameraFilmSize)(AEGP_LayerH camera_layer, AEGP_FilmSizeUnits units,
                                    const A_FpLong* film_size);
} AEGP_CameraSuite2;

typedef A_long AEGP_LightType;
enum {
    AEGP_LightType_NONE = -1,
    AEGP_LightType_PARALLEL = 0,
    AEGP_LightType_SPOT = 1,
    AEGP_LightType_POINT = 2,
    AEGP_LightType_AMBIENT = 3
};
#define kAEGPLightSuite "AEGP Light Suite"
#define kAEGPLightSuiteVersion2 2
typedef struct AEGP_LightSuite2 {
    A_Err (*AEGP_GetLightType)(AEGP_LayerH light_layer, AEGP_LightType* type);
    A_Err (*AEGP_SetLightType)(AEGP_LayerH light_layer, AEGP_LightType type);
} AEGP_LightSuite2;

/* ---- Collection Suite ---- */
typedef A_long AEGP_CollectionItemType;
enum {
    AEGP_CollectionItemType_NONE = 0,
    AEGP_CollectionItemType_LAYER = 1,
    AEGP_CollectionItemType_MASK = 2,
    AEGP_CollectionItemType_EFFECT = 3,
    AEGP_CollectionItemType_STREAM = 4,
    AEGP_CollectionItemType_KEYFRAME = 5
};
typedef struct AEGP_LayerCollectionItem {
    AEGP_LayerH layerH;
} AEGP_LayerCollectionItem;
typedef struct AEGP_EffectCollectionItem {
    AEGP_LayerCollectionItem layer;
    AEGP_EffectIndex index;
} AEGP_EffectCollectionItem;
typedef struct AEGP_MaskCollectionItem {
    AEGP_LayerCollectionItem layer;
    A_long index;
} AEGP_MaskCollectionItem;
typedef struct AEGP_CollectionItemV2 {
    AEGP_CollectionItemType type;
    union {
        AEGP_LayerCollectionItem layer;
        AEGP_EffectCollectionItem effect;
        AEGP_MaskCollectionItem mask;
    } u;
    AEGP_StreamRefH stream_refH; /* unused */
} AEGP_CollectionItemV2;
#define kAEGPCollectionSuite "AEGP Collection Suite"
#define kAEGPCollectionSuiteVersion2 2
typedef struct AEGP_CollectionSuite2 {
    /* dispose */
    A_Err (*AEGP_NewCollection)(AEGP_PluginID plugin_id, AEGP_Collection2H* collection);
    A_Err (*AEGP_DisposeCollection)(AEGP_Collection2H collection);
    A_Err (*AEGP_GetCollectionNumItems)(AEGP_Collection2H collection, A_u_long* num);
    A_Err (*AEGP_GetCollectionItemByIndex)(AEGP_Collection2H collection, A_u_long index,
                                           AEGP_CollectionItemV2* item);
    A_Err (*AEGP_CollectionPushBack)(AEGP_Collection2H collection, const AEGP_CollectionItemV2* item);
    A_Err (*AEGP_CollectionErase)(AEGP_Collection2H collection, A_u_long index_first, A_u_long index_last);
} AEGP_CollectionSuite2;

/* ---- Project Suite ---- */
typedef A_long AEGP_ProjBitDepth;
enum { AEGP_ProjBitDepth_8 = 0, AEGP_ProjBitDepth_16 = 1, AEGP_ProjBitDepth_32 = 2 };
#define kAEGPProjSuite "AEGP Project Suite"
#define kAEGPProjSuiteVersion9 9
typedef struct AEGP_ProjSuite9 {
    A_Err (*AEGP_GetNumProjects)(A_long* num);
    A_Err (*AEGP_GetProjectByIndex)(A_long index, AEGP_ProjectH* project);
    A_Err (*AEGP_GetProjectName)(AEGP_ProjectH project, A_char* name);
    /* A UTF-16 memory handle (NUL-terminated), empty while never saved. The caller frees it. */
    A_Err (*AEGP_GetProjectPath)(AEGP_ProjectH project, AEGP_MemHandle* utf16_path);
    A_Err (*AEGP_GetProjectRootFolder)(AEGP_ProjectH project, AEGP_ItemH* root);
    /* 8, 16 or 32 (bits per channel, not the AEGP_ProjBitDepth codes). */
    A_Err (*AEGP_GetProjectBitDepth)(AEGP_ProjectH project, A_long* bits);
    A_Err (*AEGP_ProjectIsDirty)(AEGP_ProjectH project, A_Boolean* dirty);
} AEGP_ProjSuite9;

/* ---- Footage Suite ---- */
#define kAEGPFootageSuite "AEGP Footage Suite"
#define kAEGPFootageSuiteVersion5 5
#define AEGP_FOOTAGE_SIGNATURE_SOLID 0x536f6c69 /* "Soli" */
#define AEGP_FOOTAGE_SIGNATURE_FILE 0x46696c65  /* "File" */
typedef struct AEGP_FootageSuite5 {
    A_Err (*AEGP_GetMainFootageFromItem)(AEGP_ItemH item, AEGP_FootageH* footage);
    /* Four bytes: "Soli" for a solid, "File" for a file. */
    A_Err (*AEGP_GetFootageSignature)(AEGP_FootageH footage, A_u_long* signature);
    /* A UTF-16 memory handle the caller frees. */
    A_Err (*AEGP_GetFootagePath)(AEGP_FootageH footage, A_long frame, A_long file_index,
                                 AEGP_MemHandle* utf16_path);
    /* Decodes a PNG or JPEG file; 516 when it cannot. dispose unless added to the project */
    A_Err (*AEGP_NewFootage)(AEGP_PluginID plugin_id, const A_UTF16Char* path, const void* layer_key,
                             const void* sequence_options, A_long interpretation, void* reserved,
                             AEGP_FootageH* footage);
    /* The project takes the footage; returns its item. */
    A_Err (*AEGP_AddFootageToProject)(AEGP_FootageH footage, AEGP_ItemH folder, AEGP_ItemH* item);
    A_Err (*AEGP_DisposeFootage)(AEGP_FootageH footage);
} AEGP_FootageSuite5;

/* ---- PF Interface Suite ---- */
#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPPFInterfaceSuiteVersion1 1
typedef struct AEGP_PFInterfaceSuite1 {
    A_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_ref, AEGP_LayerH* layer);
    /* The calling instance. dispose */
    A_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref,
                                        AEGP_EffectRefH* effect);
    /* Layer time (value / scale) to comp time. */
    A_Err (*AEGP_ConvertEffectToCompTime)(PF_ProgPtr effect_ref, A_long what_time, A_u_long time_scale,
                                          A_Time* comp_time);
    /* The active camera layer, or NULL. */
    A_Err (*AEGP_GetEffectCamera)(PF_ProgPtr effect_ref, const A_Time* comp_time, AEGP_LayerH* camera_layer);
    A_Err (*AEGP_GetEffectCameraMatrix)(PF_ProgPtr effect_ref, const A_Time* comp_time,
                                        A_Matrix4* camera_matrix, A_FpLong* dist_to_image_plane,
                                        A_short* image_plane_width, A_short* image_plane_height);
} AEGP_PFInterfaceSuite1;

/* ---- World Suite ---- */
typedef A_long AEGP_WorldType;
enum { AEGP_WorldType_NONE = 0, AEGP_WorldType_8 = 1, AEGP_WorldType_16 = 2, AEGP_WorldType_32 = 3 };
#define kAEGPWorldSuite "AEGP World Suite"
#define kAEGPWorldSuiteVersion2 2
#define kAEGPWorldSuiteVersion3 3
typedef struct AEGP_WorldSuite2 {
    /* A cleared world. dispose */
    A_Err (*AEGP_New)(AEGP_PluginID plugin_id, AEGP_WorldType type, A_long width, A_long height,
                      AEGP_WorldH* world);
    A_Err (*AEGP_Dispose)(AEGP_WorldH world);
    A_Err (*AEGP_GetType)(AEGP_WorldH world, AEGP_WorldType* type);
    A_Err (*AEGP_GetSize)(AEGP_WorldH world, A_long* width, A_long* height);
    A_Err (*AEGP_GetRowBytes)(AEGP_WorldH world, A_u_long* row_bytes);
    /* 516 when the world is of another depth. */
    A_Err (*AEGP_GetBaseAddr8)(AEGP_WorldH world, PF_Pixel8** base);
    A_Err (*AEGP_GetBaseAddr16)(AEGP_WorldH world, PF_Pixel16** base);
    A_Err (*AEGP_GetBaseAddr32)(AEGP_WorldH world, PF_PixelFloat** base);
    /* A PF world viewing the same pixels. */
    A_Err (*AEGP_FillOutPFEffectWorld)(AEGP_WorldH world, PF_EffectWorld* pf_world);
} AEGP_WorldSuite2;
typedef AEGP_WorldSuite2 AEGP_WorldSuite3;

/* ---- Render Options and Layer Render Options Suites ---- */
#define kAEGPRenderOptionsSuite "AEGP Render Options Suite"
#define kAEGPRenderOptionsSuiteVersion4 4
typedef struct AEGP_RenderOptionsSuite4 {
    /* dispose */
    A_Err (*AEGP_NewFromItem)(AEGP_PluginID plugin_id, AEGP_ItemH item, AEGP_RenderOptionsH* options);
    A_Err (*AEGP_Dispose)(AEGP_RenderOptionsH options);
    A_Err (*AEGP_SetTime)(AEGP_RenderOptionsH options, A_Time time);
    A_Err (*AEGP_GetTime)(AEGP_RenderOptionsH options, A_Time* time);
    A_Err (*AEGP_SetWorldType)(AEGP_RenderOptionsH options, AEGP_WorldType type);
    A_Err (*AEGP_GetWorldType)(AEGP_RenderOptionsH options, AEGP_WorldType* type);
    A_Err (*AEGP_SetDownsampleFactor)(AEGP_RenderOptionsH options, A_short x, A_short y);
} AEGP_RenderOptionsSuite4;

#define kAEGPLayerRenderOptionsSuite "AEGP Layer Render Options Suite"
#define kAEGPLayerRenderOptionsSuiteVersion2 2
typedef struct AEGP_LayerRenderOptionsSuite2 {
    /* dispose */
    A_Err (*AEGP_NewFromLayer)(AEGP_PluginID plugin_id, AEGP_LayerH layer, AEGP_LayerRenderOptionsH* options);
    A_Err (*AEGP_Dispose)(AEGP_LayerRenderOptionsH options);
    A_Err (*AEGP_SetTime)(AEGP_LayerRenderOptionsH options, A_Time time);
    A_Err (*AEGP_SetWorldType)(AEGP_LayerRenderOptionsH options, AEGP_WorldType type);
    A_Err (*AEGP_SetDownsampleFactor)(AEGP_LayerRenderOptionsH options, A_short x, A_short y);
} AEGP_LayerRenderOptionsSuite2;

/* ---- Render Suite ---- */
typedef A_Err (*AEGP_RenderSuiteCheckForCancel)(void* refcon, A_Boolean* cancel);
#define kAEGPRenderSuite "AEGP Render Suite"
#define kAEGPRenderSuiteVersion4 4
typedef struct AEGP_RenderSuite4 {
    /* Renders an item's frame; a failure leaves no receipt. Check it in. */
    A_Err (*AEGP_RenderAndCheckoutFrame)(AEGP_RenderOptionsH options, AEGP_RenderSuiteCheckForCancel cancel,
                                         void* cancel_refcon, AEGP_FrameReceiptH* receipt);
    A_Err (*AEGP_RenderAndCheckoutLayerFrame)(AEGP_LayerRenderOptionsH options,
                                              AEGP_RenderSuiteCheckForCancel cancel, void* cancel_refcon,
                                              AEGP_FrameReceiptH* receipt);
    A_Err (*AEGP_CheckinFrame)(AEGP_FrameReceiptH receipt);
    /* Owned by the receipt. */
    A_Err (*AEGP_GetReceiptWorld)(AEGP_FrameReceiptH receipt, AEGP_WorldH* world);
} AEGP_RenderSuite4;

/* ---- Composite Suite ---- */
#define kAEGPCompositeSuite "AEGP Composite Suite"
#define kAEGPCompositeSuiteVersion2 2
typedef struct AEGP_CompositeSuite2 {
    /* Copies the whole source into the whole destination, scaled (bilinear). */
    A_Err (*AEGP_CopyBits)(const PF_EffectWorld* src, PF_EffectWorld* dst);
} AEGP_CompositeSuite2;

/* ---- Command Suite ---- */
typedef A_long AEGP_Command;
#define kAEGPCommandSuite "AEGP Command Suite"
#define kAEGPCommandSuiteVersion1 1
typedef struct AEGP_CommandSuite1 {
    /* A host menu command; recorded only. */
    A_Err (*AEGP_DoCommand)(AEGP_Command command);
} AEGP_CommandSuite1;

/* ---- Iterate Suite ---- */
typedef A_Err (*AEGP_IterateFunc)(void* refcon, A_long thread_index, A_long i, A_long iterations);
#define kAEGPIterateSuite "AEGP Iterate Suite"
#define kAEGPIterateSuiteVersion1 1
typedef struct AEGP_IterateSuite1 {
    A_Err (*AEGP_GetNumThreads)(A_long* num_threads);
    /* Calls fn for i = 0..iterations-1, serially or on a pool; the first error stops it and is returned. */
    A_Err (*AEGP_IterateGeneric)(A_long iterations, void* refcon, AEGP_IterateFunc fn);
} AEGP_IterateSuite1;

#ifdef __cplusplus
}
#endif

#endif
