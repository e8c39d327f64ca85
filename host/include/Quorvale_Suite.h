// "AEGP Quorvale Suite 1", version 1: the companion suite shared by every plug-in in the process.
// Functions are numbered by their position in the table (fn 0 is the first member). Every call is
// recorded by the host with its arguments and returns 0 unless a failure was injected. A plug-in that
// cannot acquire the suite reports a missing suite (PF_Err_BAD_CALLBACK_PARAM, 516).
#ifndef QUORVALE_QUORVALE_SUITE_H
#define QUORVALE_QUORVALE_SUITE_H

#include "host/include/AE_GeneralPlug.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kQuorvaleSuite "AEGP Quorvale Suite 1"
#define kQuorvaleSuiteVersion1 1

/* Size of the folder texts of fn 7 and fn 8, NUL included. Callers pass at least this much. */
#define QRV_FOLDER_TEXT_SIZE 1024
/* Longest status text of fn 37, NUL excluded. */
#define QRV_STATUS_TEXT_MAX 1023

/* The process-wide reader/writer lock (non-recursive). Plug-ins cannot link the host, so the lock
   carries its own entry points: call them with the lock itself. */
typedef struct QRV_SharedLock {
    void* impl;
    void (*lock)(struct QRV_SharedLock* self); /* exclusive */
    void (*unlock)(struct QRV_SharedLock* self);
    void (*lock_shared)(struct QRV_SharedLock* self);
    void (*unlock_shared)(struct QRV_SharedLock* self);
    A_Boolean (*try_lock)(struct QRV_SharedLock* self); /* 1 when taken exclusively */
} QRV_SharedLock;

/* One plain picture of the editor image table (fn 9): premultiplied ARGB, 4 bytes a pixel, rows packed. */
typedef struct QRV_EditorImage {
    A_long width;
    A_long height;
    const A_u_char* argb;
} QRV_EditorImage;

#define QRV_EDITOR_IMAGE_COUNT 68
typedef struct QRV_EditorImageTable {
    A_long count; /* QRV_EDITOR_IMAGE_COUNT; an image absent on disk has width 0 */
    QRV_EditorImage images[QRV_EDITOR_IMAGE_COUNT];
} QRV_EditorImageTable;

/* An effect's identification as the plug-ins define it; the host records the pointer only. */
typedef const void* QRV_EffectIdentification;

/* fn 31's record: the main effect's 48-byte identification as the plug-ins define it, then a fresh
   64-bit unique number that names this request. */
#define QRV_EFFECT_IDENTIFICATION_SIZE 48
typedef struct QRV_ShyRequest {
    A_u_char identification[QRV_EFFECT_IDENTIFICATION_SIZE];
    A_u_longlong unique;
} QRV_ShyRequest;

typedef struct QRV_QuorvaleSuite1 {
    /* fn 0: the same lock as fn 6. */
    A_Err (*QRV_GetLockAlias)(QRV_SharedLock** lock);
    /* fn 1: reserved; recorded. */
    A_Err (*QRV_Reserved1)(void);
    /* fn 2: notification (1) after fn 13 at sequence setup and after "Open". */
    A_Err (*QRV_Notify)(A_long what);
    /* fn 3-5: reserved; recorded. */
    A_Err (*QRV_Reserved3)(void);
    A_Err (*QRV_Reserved4)(void);
    A_Err (*QRV_Reserved5)(void);
    /* fn 6: the process-wide reader/writer lock. */
    A_Err (*QRV_GetSharedLock)(QRV_SharedLock** lock);
    /* fn 7: writes the resource folder (editor images, scripts), ending in '/', into a buffer of at
       least QRV_FOLDER_TEXT_SIZE bytes. */
    A_Err (*QRV_GetResourceFolder)(A_char* buffer);
    /* fn 8: writes the presets root folder, ending in '/', into a buffer of QRV_FOLDER_TEXT_SIZE bytes. */
    A_Err (*QRV_GetPresetsRoot)(A_char* buffer);
    /* fn 9: an empty slot gets the host-owned QRV_EditorImageTable; a slot that already designates a
       table (the plug-in's own images) is left as it is. */
    A_Err (*QRV_GetEditorImages)(void** table);
    /* fn 10: reserved; recorded. */
    A_Err (*QRV_Reserved10)(void);
    /* fn 11: the presets button was pressed. */
    A_Err (*QRV_PresetsButton)(void);
    /* fn 12: the "Save" button was pressed. */
    A_Err (*QRV_SaveButton)(void);
    /* fn 13: layer notification (sequence setup, state refresh, controls change, "Open"). */
    A_Err (*QRV_LayerNotify)(const A_long* layer_id);
    /* fn 14-16: colour graph copy, paste, can-paste (*can = 1 when the clipboard holds one). */
    A_Err (*QRV_ColorGraphCopy)(AEGP_StreamRefH stream);
    A_Err (*QRV_ColorGraphPaste)(AEGP_StreamRefH stream);
    A_Err (*QRV_ColorGraphCanPaste)(A_u_char* can);
    /* fn 17-19: line graph copy, paste, can-paste. */
    A_Err (*QRV_LineGraphCopy)(AEGP_StreamRefH stream);
    A_Err (*QRV_LineGraphPaste)(AEGP_StreamRefH stream);
    A_Err (*QRV_LineGraphCanPaste)(A_u_char* can);
    /* fn 20: at sequence setup; the result is ignored. */
    A_Err (*QRV_SequenceSetup)(void);
    /* fn 21, 22: controls calls; recorded. */
    A_Err (*QRV_Controls21)(void* arg);
    A_Err (*QRV_Controls22)(void* arg);
    /* fn 23: start of every smart render of the main effect. */
    A_Err (*QRV_SmartRenderStart)(QRV_EffectIdentification id);
    /* fn 24: the main effect's cache-busting value changed. */
    A_Err (*QRV_CacheValueChanged)(QRV_EffectIdentification id, double value);
    /* fn 25: an OBJ file was chosen. */
    A_Err (*QRV_ObjFileChosen)(const A_char* path, A_Boolean import_materials, QRV_EffectIdentification id);
    /* fn 26: a material association was clicked. */
    A_Err (*QRV_MaterialAssociation)(A_u_longlong uid, QRV_EffectIdentification id);
    /* fn 27: UI-group membership added or removed. */
    A_Err (*QRV_GroupMembership)(A_u_longlong group_uid);
    /* fn 28: a group was opened (1) or collapsed (0). */
    A_Err (*QRV_GroupOpen)(A_u_longlong uid, A_long open);
    /* fn 29: a solo, shy, helpers, motion-blur or utilities switch changed. */
    A_Err (*QRV_SwitchChanged)(void);
    /* fn 30: "locate" on a controls switch row. */
    A_Err (*QRV_Locate)(A_u_longlong uid, A_long layer_id);
    /* fn 31: the controls shy switch was turned on; the host records the request's unique number. */
    A_Err (*QRV_ControlsShy)(A_long one, const QRV_ShyRequest* request);
    /* fn 32: a node box was clicked. */
    A_Err (*QRV_NodeClicked)(A_u_longlong node_uid);
    /* fn 33: a controls UPDATE_PARAMS_UI. */
    A_Err (*QRV_ControlsUpdateParamsUI)(void);
    /* fn 34: the utilities switch. */
    A_Err (*QRV_UtilitiesSwitch)(QRV_EffectIdentification id);
    /* fn 35: custom-UI NEW_CONTEXT of the main effect. */
    A_Err (*QRV_NewContext)(const A_long* layer_id);
    /* fn 36: open the presets panel. */
    A_Err (*QRV_OpenPresetsPanel)(void);
    /* fn 37: status text, at most QRV_STATUS_TEXT_MAX characters. */
    A_Err (*QRV_StatusText)(const A_char* text);
    /* fn 38: the bytes of the host's render memory budget, from which the main effect sets the cap
       of the particles its replica nodes make in a frame. */
    A_Err (*QRV_GetRenderMemoryBudget)(A_u_longlong* bytes);
} QRV_QuorvaleSuite1;

#ifdef __cplusplus
}
#endif

#endif
