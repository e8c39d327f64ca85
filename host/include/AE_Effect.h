// The effect API: basic types, worlds, commands, flags, error codes, parameter definitions and the
// records passed between the host and an effect's entry point. Declarations only; an effect sees
// nothing of the host but what this folder declares.
#ifndef QUORVALE_AE_EFFECT_H
#define QUORVALE_AE_EFFECT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QUORVALE_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define QUORVALE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Basic types ---- */
typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef char A_char;
typedef unsigned char A_u_char;
typedef uint8_t A_Boolean;
typedef int64_t A_longlong;
typedef uint64_t A_u_longlong;
typedef double A_FpLong;
typedef float A_FpShort;
typedef uint16_t A_UTF16Char;
typedef intptr_t A_intptr_t;
typedef A_long A_Err;

typedef A_long PF_Err;
typedef A_long PF_Cmd;
typedef A_long PF_Fixed; /* 16.16 fixed point */
typedef double PF_FpLong;
typedef float PF_FpShort;
typedef A_Boolean PF_Boolean;
typedef A_long PF_ParamIndex;

/* Time in host units: value / scale seconds. */
typedef struct A_Time {
    A_long value;
    A_u_long scale;
} A_Time;

typedef struct A_Ratio {
    A_long num;
    A_u_long den;
} A_Ratio;

/* 4x4 matrix, row-major, row vectors: translation in mat[3][0..2]. */
typedef struct A_Matrix4 {
    A_FpLong mat[4][4];
} A_Matrix4;

typedef struct A_Matrix3 {
    A_FpLong mat[3][3];
} A_Matrix3;

typedef struct A_FloatPoint {
    A_FpLong x, y;
} A_FloatPoint;

typedef struct A_FloatRect {
    A_FpLong left, top, right, bottom;
} A_FloatRect;

typedef struct PF_RationalScale {
    A_long num;
    A_u_long den;
} PF_RationalScale;

typedef struct PF_LRect {
    A_long left, top, right, bottom;
} PF_LRect;
typedef PF_LRect PF_Rect;

typedef struct PF_Point {
    A_long h, v;
} PF_Point;

typedef struct PF_FixedPoint {
    PF_Fixed x, y;
} PF_FixedPoint;

typedef struct PF_FixedRect {
    PF_Fixed left, top, right, bottom;
} PF_FixedRect;

/* 3x3 matrix used by the event callbacks (row vectors). */
typedef struct PF_FloatMatrix {
    PF_FpLong mat[3][3];
} PF_FloatMatrix;

#define PF_Fixed_ONE 65536
#define INT2FIX(X) ((PF_Fixed)((A_long)(X)*65536))
#define FIX2INT(X) ((A_long)((X) >> 16))
#define FLOAT2FIX(F) ((PF_Fixed)((F)*65536.0 + (((F) < 0) ? -0.5 : 0.5)))
#define FIX_2_FLOAT(X) ((PF_FpLong)(X) / 65536.0)

/* A host-held resizable block. Opaque: lock it to reach the bytes. */
typedef struct PF_OpaqueHandle* PF_Handle;
typedef PF_Handle PF_ArbitraryH;

/* Names the calling effect instance; valid in every callback that takes it. */
typedef struct PF_OpaqueProgress* PF_ProgPtr;

struct SPBasicSuite;

/* ---- Pixels and worlds (ARGB, straight colour) ---- */
typedef struct PF_Pixel {
    A_u_char alpha, red, green, blue;
} PF_Pixel;
typedef PF_Pixel PF_Pixel8;

typedef struct PF_Pixel16 {
    A_u_short alpha, red, green, blue;
} PF_Pixel16;

typedef struct PF_PixelFloat {
    PF_FpShort alpha, red, green, blue;
} PF_PixelFloat;
typedef PF_PixelFloat PF_Pixel32;

#define PF_MAX_CHAN8 255
#define PF_HALF_CHAN8 128
#define PF_MAX_CHAN16 32768
#define PF_HALF_CHAN16 16384

typedef A_long PF_WorldFlags;
enum {
    PF_WorldFlag_NONE = 0,
    PF_WorldFlag_DEEP = 1 << 0, /* 16 bits per channel */
    PF_WorldFlag_WRITEABLE = 1 << 1,
    PF_WorldFlag_FLOAT = 1 << 2 /* 32-bit float per channel (ours) */
};

/* Layer parameter default. */
enum { PF_LayerDefault_MYSELF = -1, PF_LayerDefault_NONE = 0 };

/* A picture: `data` points at `height` rows of `rowbytes` bytes. Also the value of a layer parameter,
   whose chosen layer is `layer_id` (0 = none) and whose default is `dephault`. */
typedef struct PF_LayerDef {
    void* reserved0;
    void* reserved1;
    PF_WorldFlags world_flags;
    void* data;
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_LRect extent_hint;
    void* platform_ref;
    PF_RationalScale pix_aspect_ratio;
    A_long origin_x;
    A_long origin_y;
    A_long dephault;
    A_long layer_id;
    void* host_private;
} PF_LayerDef;
typedef PF_LayerDef PF_EffectWorld;

/* ---- Error codes ---- */
enum {
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,             /* an allocation failed */
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512, /* a record or handle was not what it should be */
    PF_Err_INVALID_INDEX = 513,           /* an index out of range */
    PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
    PF_Err_INVALID_CALLBACK = 515,
    PF_Err_BAD_CALLBACK_PARAM = 516, /* a bad argument, or a suite that is missing */
    PF_Interrupt_CANCEL = 517,       /* the user cancelled */
    PF_Err_CANNOT_PARSE_KEYFRAME_TEXT = 518
};

/* ---- Commands ---- */
enum {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_RENDER = 2,
    PF_Cmd_GLOBAL_SETDOWN = 3,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_SEQUENCE_SETUP = 5,
    PF_Cmd_SEQUENCE_RESETUP = 6,
    PF_Cmd_SEQUENCE_FLATTEN = 7,
    PF_Cmd_SEQUENCE_SETDOWN = 8,
    PF_Cmd_DO_DIALOG = 9,
    PF_Cmd_FRAME_SETUP = 10,
    PF_Cmd_FRAME_SETDOWN = 11,
    PF_Cmd_RESERVED_12 = 12,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
    PF_Cmd_EVENT = 15,
    PF_Cmd_GET_EXTERNAL_DEPENDENCIES = 16,
    PF_Cmd_COMPLETELY_GENERAL = 17,
    PF_Cmd_QUERY_DYNAMIC_FLAGS = 18,
    PF_Cmd_AUDIO_RENDER = 19,
    PF_Cmd_AUDIO_SETUP = 20,
    PF_Cmd_AUDIO_SETDOWN = 21,
    PF_Cmd_ARBITRARY_CALLBACK = 22,
    PF_Cmd_SMART_PRE_RENDER = 23,
    PF_Cmd_SMART_RENDER = 24,
    PF_Cmd_RESERVED_25 = 25,
    PF_Cmd_RESERVED_26 = 26,
    PF_Cmd_RESERVED_27 = 27,
    PF_Cmd_GET_FLATTENED_SEQUENCE_DATA = 28,
    PF_Cmd_NUM_CMDS = 29
};

/* ---- Version packing: major 13 bits | minor 4 | bug 4 | stage 2 | build 9 ---- */
enum { PF_Stage_DEVELOP = 0, PF_Stage_ALPHA = 1, PF_Stage_BETA = 2, PF_Stage_RELEASE = 3 };
#define PF_VERS_BUILD_BITS 0x1ffU
#define PF_VERS_BUILD_SHIFT 0
#define PF_VERS_STAGE_BITS 0x3U
#define PF_VERS_STAGE_SHIFT 9
#define PF_VERS_BUGFIX_BITS 0xfU
#define PF_VERS_BUGFIX_SHIFT 11
#define PF_VERS_SUBVERS_BITS 0xfU
#define PF_VERS_SUBVERS_SHIFT 15
#define PF_VERS_VERS_BITS 0x1fffU
#define PF_VERS_VERS_SHIFT 19
/* PF_VERSION(1, 2, 0, PF_Stage_BETA, 1) == 0x90401 */
#define PF_VERSION(VERS, SUBVERS, BUGVERS, STAGE, BUILD)                                                     \
    ((A_u_long)((((A_u_long)(VERS)&PF_VERS_VERS_BITS) << PF_VERS_VERS_SHIFT) |                               \
                (((A_u_long)(SUBVERS)&PF_VERS_SUBVERS_BITS) << PF_VERS_SUBVERS_SHIFT) |                      \
                (((A_u_long)(BUGVERS)&PF_VERS_BUGFIX_BITS) << PF_VERS_BUGFIX_SHIFT) |                        \
                (((A_u_long)(STAGE)&PF_VERS_STAGE_BITS) << PF_VERS_STAGE_SHIFT) |                            \
                (((A_u_long)(BUILD)&PF_VERS_BUILD_BITS) << PF_VERS_BUILD_SHIFT)))

/* The effect API version the host reports in in_data->version (13.9 by default). */
#define PF_PLUG_IN_VERSION 13
#define PF_PLUG_IN_SUBVERS 9

/* ---- out_flags (set at global setup; bits 17, 25 and 26 are also read after an event) ---- */
typedef A_long PF_OutFlags;
enum {
    PF_OutFlag_NONE = 0,
    PF_OutFlag_WIDE_TIME_INPUT = 1L << 1,
    PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 1L << 2,
    PF_OutFlag_I_USE_SHUTTER_ANGLE = 1L << 3,
    PF_OutFlag_CUSTOM_UI = 1L << 15,
    PF_OutFlag_REFRESH_UI = 1L << 17,            /* event time: redraw the effect's UI */
    PF_OutFlag_I_AM_OBSOLETE = 1L << 21,         /* left out of the applicable-effects listing */
    PF_OutFlag_SEND_UPDATE_PARAMS_UI = 1L << 25, /* global: wants UPDATE_PARAMS_UI; event time: send it now */
    PF_OutFlag_DEEP_COLOR_AWARE = 1L << 26,
    PF_OutFlag_FORCE_RERENDER = 1L << 26 /* event time only: drop cached frames, render again */
};

typedef A_long PF_OutFlags2;
enum {
    PF_OutFlag2_NONE = 0,
    PF_OutFlag2_I_USE_3D_CAMERA = 1L << 1,
    PF_OutFlag2_I_USE_3D_LIGHTS = 1L << 2,
    PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG = 1L << 3,
    PF_OutFlag2_SUPPORTS_SMART_RENDER = 1L << 10,
    PF_OutFlag2_FLOAT_COLOR_AWARE = 1L << 12,
    PF_OutFlag2_I_MIX_GUID_DEPENDENCIES = 1L << 21,
    PF_OutFlag2_AE13_5_THREADSAFE = 1L << 22,
    PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA = 1L << 23
};

/* in_data->in_flags */
enum { PF_InFlag_NONE = 0, PF_InFlag_PROJECT_IS_RENDER_ONLY = 1 };

/* ---- Parameters ---- */
typedef A_long PF_ParamType;
enum {
    PF_Param_RESERVED = -1,
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_FIX_SLIDER = 2,
    PF_Param_ANGLE = 3,
    PF_Param_CHECKBOX = 4,
    PF_Param_COLOR = 5,
    PF_Param_POINT = 6,
    PF_Param_POPUP = 7,
    PF_Param_NO_DATA = 10,
    PF_Param_FLOAT_SLIDER = 11,
    PF_Param_ARBITRARY_DATA = 12,
    PF_Param_PATH = 13,
    PF_Param_GROUP_START = 14,
    PF_Param_GROUP_END = 15,
    PF_Param_BUTTON = 16,
    PF_Param_POINT_3D = 17
};

typedef A_long PF_ParamFlags;
enum {
    PF_ParamFlag_RESERVED1 = 1L << 0,
    PF_ParamFlag_CANNOT_TIME_VARY = 1L << 1,
    PF_ParamFlag_CANNOT_INTERP = 1L << 2,
    PF_ParamFlag_COLLAPSE_TWIRLY = 1L << 5,
    PF_ParamFlag_START_COLLAPSED = 1L << 5, /* same bit: a group that starts collapsed */
    PF_ParamFlag_SUPERVISE = 1L << 6
};

typedef A_long PF_ParamUIFlags;
enum {
    PF_PUI_NONE = 0,
    PF_PUI_TOPIC = 1L << 0,
    PF_PUI_CONTROL = 1L << 1,
    PF_PUI_STD_CONTROL_ONLY = 1L << 2,
    PF_PUI_NO_ECW_UI = 1L << 3,
    PF_PUI_ECW_SEPARATOR = 1L << 4,
    PF_PUI_DONT_ERASE_TOPIC = 1L << 6,
    PF_PUI_DONT_ERASE_CONTROL = 1L << 7,
    PF_PUI_INVISIBLE = 1L << 9
};

enum {
    PF_ValueDisplayFlag_NONE = 0,
    PF_ValueDisplayFlag_PERCENT = 1 << 0,
    PF_ValueDisplayFlag_PIXEL = 1 << 1
};

/* PF_GetCurrentState index covering every parameter. */
enum {
    PF_ParamIndex_NONE = -1,
    PF_ParamIndex_CHECK_ALL = -2,
    PF_ParamIndex_CHECK_ALL_EXCEPT_LAYER_PARAMS = -3,
    PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE = -4
};

#define PF_MAX_EFFECT_NAME_LEN 31
#define PF_MAX_EFFECT_PARAM_NAME_LEN 31
#define PF_MAX_EFFECT_MSG_LEN 255

typedef struct PF_SliderDef {
    A_long value;
    A_char value_str[32];
    A_char value_desc[32];
    A_long valid_min, valid_max;
    A_long slider_min, slider_max;
    A_long dephault;
} PF_SliderDef;

typedef struct PF_FixedSliderDef {
    PF_Fixed value;
    A_char value_str[32];
    A_char value_desc[32];
    PF_Fixed valid_min, valid_max;
    PF_Fixed slider_min, slider_max;
    PF_Fixed dephault;
    A_short precision;
    A_short display_flags;
} PF_FixedSliderDef;

typedef struct PF_FloatSliderDef {
    PF_FpLong value;
    PF_FpLong phase;
    A_char value_desc[32];
    PF_FpShort valid_min, valid_max;
    PF_FpShort slider_min, slider_max;
    PF_FpShort dephault;
    A_short precision;
    A_short display_flags; /* PF_ValueDisplayFlag_* */
    A_long fs_flags;
    PF_FpShort curve_tolerance;
    PF_Boolean useExponent;
    PF_FpShort exponent;
} PF_FloatSliderDef;

typedef struct PF_AngleDef {
    PF_Fixed value; /* degrees, 16.16 */
    PF_Fixed dephault;
    PF_Fixed valid_min, valid_max;
} PF_AngleDef;

typedef struct PF_CheckBoxDef {
    A_long value;
    A_Boolean dephault;
    A_char reserved[3];
    union {
        A_long id;
        const A_char* nameptr;
    } u;
} PF_CheckBoxDef;

typedef struct PF_ColorDef {
    PF_Pixel value;
    PF_Pixel dephault;
} PF_ColorDef;

/* 16.16 coordinates; percent of the layer when set up as defaults. */
typedef struct PF_PointDef {
    PF_Fixed x_value, y_value;
    A_char reserved[3];
    PF_Boolean restrict_bounds;
    PF_Fixed x_dephault, y_dephault;
} PF_PointDef;

/* `num_choices` may exceed the number of names and `dephault` may exceed `num_choices`: both are kept. */
typedef struct PF_PopupDef {
    A_long value; /* 1-based */
    A_short num_choices;
    A_short dephault;
    union {
        A_long id;
        const A_char* namesptr; /* names separated by '|' */
    } u;
} PF_PopupDef;

typedef struct PF_ButtonDef {
    A_long value;
    union {
        A_long id;
        const A_char* namesptr; /* the label */
    } u;
} PF_ButtonDef;

/* Arbitrary data: an effect-managed handle; the host calls the effect's ARBITRARY_CALLBACK for it. */
typedef struct PF_ArbitraryDef {
    A_short id;
    A_short pad;
    PF_ArbitraryH dephault;
    PF_ArbitraryH value;
    void* refconPV;
} PF_ArbitraryDef;

typedef union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_SliderDef sd;
    PF_FixedSliderDef fd;
    PF_AngleDef ad;
    PF_CheckBoxDef bd;
    PF_ColorDef cd;
    PF_PointDef td;
    PF_PopupDef pd;
    PF_FloatSliderDef fs_d;
    PF_ArbitraryDef arb_d;
    PF_ButtonDef button_d;
} PF_ParamDefUnion;

/* One parameter. Callers clear it to zero, then fill type, name, uu.id, flags, ui_flags, ui sizes and
   the union member of its type. add_param copies it. */
typedef struct PF_ParamDef {
    union {
        A_long id;
        A_long change_flags;
    } uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    PF_ParamFlags flags;
    A_long unused;
    PF_ParamDefUnion u;
} PF_ParamDef;

typedef PF_ParamDef* PF_ParamDefPtr;
typedef PF_ParamDef** PF_ParamList;

/* 16-byte parameter state: changes whenever a value, keyframe or expression of the instance changes. */
typedef struct PF_State {
    A_long reserved[4];
} PF_State;

/* ---- Custom UI registration ---- */
typedef A_long PF_CustomEventFlags;
enum {
    PF_CustomEFlag_NONE = 0,
    PF_CustomEFlag_COMP = 1L << 0,
    PF_CustomEFlag_LAYER = 1L << 1,
    PF_CustomEFlag_EFFECT = 1L << 2,
    PF_CustomEFlag_PREVIEW = 1L << 3
};

typedef struct PF_CustomUIInfo {
    A_long reserved;
    PF_CustomEventFlags events;
    A_long comp_ui_width;
    A_long comp_ui_height;
    A_long comp_ui_alignment;
    A_long layer_ui_width;
    A_long layer_ui_height;
    A_long layer_ui_alignment;
    A_long preview_ui_width;
    A_long preview_ui_height;
    A_long preview_ui_alignment;
} PF_CustomUIInfo;

/* ---- Callbacks in PF_InData ---- */
typedef struct PF_InteractCallbacks {
    /* Value of parameter `index` at a time (unused by the effects here; answers the current value). */
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    /* Appends one parameter (index -1); only during PARAMS_SETUP. 516 on a bad definition. */
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    /* Non-zero (517) when the user cancelled. */
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
    /* Registers the custom-UI event mask. */
    PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* cust_info);
} PF_InteractCallbacks;

typedef struct PF_ANSICallbacks {
    int (*sprintf)(A_char* buffer, const A_char* format, ...);
    A_char* (*strcpy)(A_char* dst, const A_char* src);
} PF_ANSICallbacks;

typedef struct PF_UtilCallbacks {
    /* World copy; scales when sizes differ. Rects may be NULL (whole world). */
    PF_Err (*copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r,
                   PF_Rect* dst_r);
    /* Fill with a colour, NULL = transparent black; rect NULL = whole world. */
    PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect,
                   PF_EffectWorld* world);
    /* The PF Handle store: zero-filled blocks, NULL on failure. */
    PF_Handle (*host_new_handle)(A_u_longlong size);
    void* (*host_lock_handle)(PF_Handle h);
    void (*host_unlock_handle)(PF_Handle h);
    void (*host_dispose_handle)(PF_Handle h);
    A_u_longlong (*host_get_handle_size)(PF_Handle h);
    PF_Err (*host_resize_handle)(A_u_longlong new_size, PF_Handle* h);
    PF_ANSICallbacks ansi;
} PF_UtilCallbacks;

typedef struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    A_long quality;
    struct {
        A_short major;
        A_short minor;
    } version;
    A_long serial_num;
    A_long appl_id;
    A_long num_params;
    A_long reserved;
    A_long what_cpu;
    A_long what_fpu;
    A_long current_time; /* host time units */
    A_long time_step;
    A_long total_time;
    A_long local_time_step;
    A_u_long time_scale;
    A_long field;
    PF_Fixed shutter_angle;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    A_long output_origin_x;
    A_long output_origin_y;
    PF_RationalScale downsample_x;
    PF_RationalScale downsample_y;
    PF_RationalScale pixel_aspect_ratio;
    A_long in_flags; /* PF_InFlag_* */
    PF_Handle global_data;
    PF_Handle sequence_data;
    PF_Handle frame_data;
    A_long start_sampL;
    A_long dur_sampL;
    A_long total_sampL;
    struct SPBasicSuite* pica_basicP;
    A_long pre_effect_source_origin_x;
    A_long pre_effect_source_origin_y;
    PF_Fixed shutter_phase;
} PF_InData;

typedef struct PF_OutData {
    A_u_long my_version;
    A_char name[PF_MAX_EFFECT_NAME_LEN + 1];
    PF_Handle global_data;
    A_long num_params;
    PF_Handle sequence_data;
    A_long flat_sdata_size;
    PF_Handle frame_data;
    A_long width;
    A_long height;
    PF_Point origin;
    PF_OutFlags out_flags;
    A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
    A_long start_sampL;
    A_long dur_sampL;
    PF_OutFlags2 out_flags2;
} PF_OutData;

/* ---- USER_CHANGED_PARAM extra ---- */
typedef struct PF_UserChangedParamExtra {
    PF_ParamIndex param_index;
} PF_UserChangedParamExtra;

/* ---- ARBITRARY_CALLBACK extra ---- */
typedef A_long PF_FunctionSelector;
enum {
    PF_Arbitrary_NEW_FUNC = 0,
    PF_Arbitrary_DISPOSE_FUNC = 1,
    PF_Arbitrary_COPY_FUNC = 2,
    PF_Arbitrary_FLAT_SIZE_FUNC = 3,
    PF_Arbitrary_FLATTEN_FUNC = 4,
    PF_Arbitrary_UNFLATTEN_FUNC = 5,
    PF_Arbitrary_INTERP_FUNC = 6,
    PF_Arbitrary_COMPARE_FUNC = 7,
    PF_Arbitrary_PRINT_SIZE_FUNC = 8,
    PF_Arbitrary_PRINT_FUNC = 9,
    PF_Arbitrary_SCAN_FUNC = 10
};

typedef A_long PF_ArbCompareResult;
enum { PF_ArbCompare_EQUAL = 0, PF_ArbCompare_LESS = 1, PF_ArbCompare_MORE = 2, PF_ArbCompare_NOT_EQUAL = 3 };

typedef struct PF_ArbParamsExtra {
    PF_FunctionSelector which_function;
    A_short id; /* the parameter's arb_d.id */
    A_short padding;
    void* refconPV; /* the parameter's arb_d.refconPV, or NULL */
    union {
        struct {
            PF_ArbitraryH* arbPH;
        } new_func_params;
        struct {
            PF_ArbitraryH arbH;
        } dispose_func_params;
        struct {
            PF_ArbitraryH src_arbH;
            PF_ArbitraryH* dst_arbPH;
        } copy_func_params;
        struct {
            PF_ArbitraryH arbH;
            A_u_long* flat_data_sizePLu;
        } flat_size_func_params;
        struct {
            PF_ArbitraryH arbH;
            A_u_long buf_sizeLu;
            void* flat_dataPV;
        } flatten_func_params;
        struct {
            A_u_long buf_sizeLu;
            const void* flat_dataPV;
            PF_ArbitraryH* arbPH;
        } unflatten_func_params;
        struct {
            PF_ArbitraryH left_arbH;
            PF_ArbitraryH right_arbH;
            PF_FpLong tF;
            PF_ArbitraryH* interpPH;
        } interp_func_params;
        struct {
            PF_ArbitraryH a_arbH;
            PF_ArbitraryH b_arbH;
            PF_ArbCompareResult* compareP;
        } compare_func_params;
        struct {
            PF_ArbitraryH arbH;
            A_u_long* print_sizePLu;
        } print_size_func_params;
        struct {
            PF_ArbitraryH arbH;
            A_u_long print_sizeLu;
            A_char* print_bufferPC;
        } print_func_params;
        struct {
            const A_char* bufPC;
            A_u_long bytes_to_scanLu;
            PF_ArbitraryH* arbPH;
        } scan_func_params;
    } u;
} PF_ArbParamsExtra;

/* ---- EVENT extra ---- */
typedef A_long PF_EventType;
enum {
    PF_Event_NONE = -1, /* ignored */
    PF_Event_NEW_CONTEXT = 0,
    PF_Event_ACTIVATE = 1,
    PF_Event_DO_CLICK = 2,
    PF_Event_DRAG = 3,
    PF_Event_DRAW = 4,
    PF_Event_DEACTIVATE = 5,
    PF_Event_CLOSE_CONTEXT = 6,
    PF_Event_IDLE = 7,
    PF_Event_ADJUST_CURSOR = 8,
    PF_Event_KEYDOWN = 9,
    PF_Event_KEYDOWN_OBSOLETE = 10,
    PF_Event_NUM_EVENTS = 11 /* this and above: unrecognised */
};

typedef A_long PF_WindowType;
enum { PF_Window_NONE = -1, PF_Window_COMP = 0, PF_Window_LAYER = 1, PF_Window_EFFECT = 2 };

typedef A_long PF_EffectArea;
enum { PF_EA_NONE = 0, PF_EA_PARAM_TITLE = 1, PF_EA_CONTROL = 2 };

typedef A_long PF_EventInFlags;
enum { PF_EI_NONE = 0, PF_EI_DONT_DRAW = 1L << 0 };

typedef A_long PF_EventOutFlags;
enum {
    PF_EO_NONE = 0,
    PF_EO_HANDLED_EVENT = 1L << 0,
    PF_EO_ALWAYS_UPDATE = 1L << 1,
    PF_EO_NEVER_UPDATE = 1L << 2,
    PF_EO_UPDATE_NOW = 1L << 3
};

typedef A_long PF_Modifiers;
enum {
    PF_Mod_NONE = 0,
    PF_Mod_CMD_CTRL_KEY = 0x100,
    PF_Mod_SHIFT_KEY = 0x200,
    PF_Mod_CAPS_LOCK_KEY = 0x400,
    PF_Mod_OPT_ALT_KEY = 0x800,
    PF_Mod_MAC_CONTROL_KEY = 0x1000
};

typedef A_long PF_CursorType;
enum { PF_Cursor_NONE = 0, PF_Cursor_ARROW = 1, PF_Cursor_HOLLOW_ARROW = 2, PF_Cursor_CROSSHAIRS = 13 };

/* Per-window context. The host zeroes `storage` at NEW_CONTEXT and keeps it until CLOSE_CONTEXT:
   two pointer slots (by convention a port list and a controls handler; a single-slot user takes
   storage[0]). */
typedef struct PF_Context {
    A_u_long magic;
    PF_WindowType w_type;
    void* storage[2];
} PF_Context;
typedef PF_Context* PF_ContextH;

typedef struct PF_DoClickEventInfo {
    A_u_long when;
    PF_Point screen_point;
    A_long num_clicks;
    PF_Modifiers modifiers;
    A_intptr_t continue_refcon[4];
    PF_Boolean send_drag; /* in/out: keep sending DRAG */
    PF_Boolean last_time; /* the final DRAG */
} PF_DoClickEventInfo;
typedef PF_DoClickEventInfo PF_DragEventInfo;

typedef struct PF_DrawEventInfo {
    PF_Rect update_rect;
    A_long depth;
} PF_DrawEventInfo;

typedef struct PF_KeyDownEvent {
    A_u_long when;
    PF_Point screen_point;
    A_long char_code;
    A_long key_code; /* may be negative */
    PF_Modifiers modifiers;
} PF_KeyDownEvent;

typedef struct PF_AdjustCursorEventInfo {
    PF_Point screen_point;
    PF_Modifiers modifiers;
    PF_CursorType set_cursor; /* out */
} PF_AdjustCursorEventInfo;

typedef union PF_EventUnion {
    PF_DoClickEventInfo do_click;
    PF_DragEventInfo drag;
    PF_DrawEventInfo draw;
    PF_KeyDownEvent key_down;
    PF_AdjustCursorEventInfo adjust_cursor;
} PF_EventUnion;

typedef struct PF_EffectWindowInfo {
    PF_ParamIndex index;
    PF_EffectArea area;
    PF_Rect current_frame;
    PF_Rect param_title_frame;
    A_long horiz_offset;
} PF_EffectWindowInfo;

/* Coordinate callbacks; points in 16.16 fixed point. */
typedef struct PF_EventCallbacks {
    void* refcon;
    PF_Err (*layer_to_comp)(void* refcon, PF_ContextH context, A_long curr_time, A_long time_scale,
                            PF_FixedPoint* pt);
    PF_Err (*comp_to_layer)(void* refcon, PF_ContextH context, A_long curr_time, A_long time_scale,
                            PF_FixedPoint* pt);
    PF_Err (*get_comp2layer_xform)(void* refcon, PF_ContextH context, A_long curr_time, A_long time_scale,
                                   A_long* exists, PF_FloatMatrix* comp2layer);
    PF_Err (*get_layer2comp_xform)(void* refcon, PF_ContextH context, A_long curr_time, A_long time_scale,
                                   PF_FloatMatrix* layer2comp);
    PF_Err (*source_to_frame)(void* refcon, PF_ContextH context, PF_FixedPoint* pt);
    PF_Err (*frame_to_source)(void* refcon, PF_ContextH context, PF_FixedPoint* pt);
} PF_EventCallbacks;

typedef struct PF_EventExtra {
    PF_ContextH contextH;
    PF_EventType e_type;
    PF_EventUnion u;
    PF_EffectWindowInfo effect_win;
    PF_EventCallbacks cbs;
    PF_EventInFlags evt_in_flags;
    PF_EventOutFlags evt_out_flags;
} PF_EventExtra;

/* ---- Smart render ---- */
typedef A_long PF_ChannelMask;
enum {
    PF_ChannelMask_ALPHA = 0x1,
    PF_ChannelMask_RED = 0x2,
    PF_ChannelMask_GREEN = 0x4,
    PF_ChannelMask_BLUE = 0x8,
    PF_ChannelMask_ARGB = 0xF
};

typedef A_long PF_RenderOutputFlags;
enum { PF_RenderOutputFlag_NONE = 0, PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS = 1 };

typedef struct PF_RenderRequest {
    PF_LRect rect;
    A_long field;
    PF_ChannelMask channel_mask;
    PF_Boolean preserve_rgb_of_zero_alpha;
    A_char unused[3];
    A_long reserved[4];
} PF_RenderRequest;

typedef struct PF_CheckoutResult {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_RationalScale par;
    A_long solid;
    A_long ref_width;
    A_long ref_height;
    A_long reserved[6];
} PF_CheckoutResult;

typedef void (*PF_DeletePreRenderDataFunc)(void* pre_render_data);

typedef struct PF_PreRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth; /* 8, 16 or 32 */
    A_short reserved;
    A_long what_gpu;
} PF_PreRenderInput;

typedef struct PF_PreRenderOutput {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_Boolean solid;
    PF_Boolean reserved;
    PF_RenderOutputFlags flags;
    void* pre_render_data;
    PF_DeletePreRenderDataFunc delete_pre_render_data_func;
} PF_PreRenderOutput;

typedef struct PF_PreRenderCallbacks {
    /* Asks for the input layer (index 0) over req at a time; answers the rects it can give. */
    PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_idL,
                             const PF_RenderRequest* req, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_CheckoutResult* checkout_result);
    /* Mixes bytes into the frame cache key of this render. */
    PF_Err (*GuidMixInPtr)(PF_ProgPtr effect_ref, A_u_long buf_sizeLu, const void* buf);
} PF_PreRenderCallbacks;

typedef struct PF_PreRenderExtra {
    PF_PreRenderInput* input;
    PF_PreRenderOutput* output;
    PF_PreRenderCallbacks* cb;
} PF_PreRenderExtra;

typedef struct PF_SmartRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth;
    A_short reserved;
    void* pre_render_data;
    A_long what_gpu;
} PF_SmartRenderInput;

typedef struct PF_SmartRenderCallbacks {
    /* The checked-out input as a world in the project's depth; *pixels may be NULL (no input). */
    PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL, PF_EffectWorld** pixels);
    PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL);
    /* The output world in the project's depth. */
    PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
} PF_SmartRenderCallbacks;

typedef struct PF_SmartRenderExtra {
    PF_SmartRenderInput* input;
    PF_SmartRenderCallbacks* cb;
} PF_SmartRenderExtra;

/* ---- Paths (mask and text outlines) ---- */
typedef struct PF_PathVertex {
    PF_FpLong x, y;               /* layer pixels */
    PF_FpLong tan_in_x, tan_in_y; /* relative to the vertex */
    PF_FpLong tan_out_x, tan_out_y;
} PF_PathVertex;
typedef struct PF_OpaquePath* PF_PathOutlinePtr;
typedef struct PF_OpaqueSegPrep* PF_PathSegPrepPtr;

/* ---- The entry point ---- */
typedef PF_Err (*PF_EntryPointFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                    PF_ParamDef* params[], PF_LayerDef* output, void* extra);

/* The one symbol every plug-in exports. The main effect also exports the editor panel's entry
   (QRV_EDITOR_PANEL_ENTRY_NAME, QRV_EditorPanel.h). */
#define PF_ENTRY_POINT_NAME "EntryPointFunc"

#ifdef __cplusplus
}
#endif

#endif
