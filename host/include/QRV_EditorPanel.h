/* The editor panel's entry into the main effect. Beside EntryPointFunc the main effect exports
   EditorPanelEntryFunc; the host's editor panel calls it with the records of a command of the
   instance (in_data with the instance's sequence data, out_data, params[]) and one operation record.
   The effect runs the operation on the instance's editor and writes its answers into the record. */
#ifndef QUORVALE_QRV_EDITOR_PANEL_H
#define QUORVALE_QRV_EDITOR_PANEL_H

#include "host/include/AE_Effect.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QRV_EDITOR_PANEL_ENTRY_NAME "EditorPanelEntryFunc"

/* Operations. Pointer positions are panel pixels; the panel is the editor's drawing area. */
enum {
    QRV_EditorOp_NONE = 0,
    QRV_EditorOp_CALL_START = 1,         /* opens the bracket of one operation */
    QRV_EditorOp_CALL_END = 2,           /* closes it; the graph is written back when it changed */
    QRV_EditorOp_DRAW = 3,               /* the editor onto the drawing reference of `context` */
    QRV_EditorOp_PRESS = 4,              /* x, y, button, modifiers, clicks */
    QRV_EditorOp_DRAG = 5,               /* x, y: the pressed pointer moves */
    QRV_EditorOp_RELEASE = 6,            /* x, y: the button goes up */
    QRV_EditorOp_MOVE = 7,               /* x, y: the pointer moves with no button held; answers status */
    QRV_EditorOp_GROUP_ASSIGN = 8,       /* uid: the group the selected boxes go into or leave */
    QRV_EditorOp_GROUP_COLLAPSE = 9,     /* uid, open */
    QRV_EditorOp_EXPOSE_NODE = 10,       /* uid */
    QRV_EditorOp_POST_CLICK_IDLE = 11,   /* uid */
    QRV_EditorOp_REMOVE_NODE = 12,       /* uid */
    QRV_EditorOp_FIND_BOTTOM_RIGHT = 13, /* answers point_x, point_y */
    QRV_EditorOp_GENERAL_PRESETS = 14,
    QRV_EditorOp_GENERAL_PRESETS_SAVE = 15,
    QRV_EditorOp_STATUS = 16,     /* x, y: answers the status text of the element there */
    QRV_EditorOp_FRAME_GRAPH = 17 /* scrolls the graph into the free part of the drawing area; answers fits */
};
typedef A_long QRV_EditorOpKind;

#define QRV_EDITOR_STATUS_SIZE 256

typedef struct QRV_EditorPanelOp {
    /* ---- In ---- */
    QRV_EditorOpKind op;
    PF_ContextH context;  /* the panel's context; its drawing reference serves DRAW */
    A_long width, height; /* the drawing area */
    A_long x, y;
    A_long button; /* QRV_Button_... of PRESS; 0 = primary */
    PF_Modifiers modifiers;
    A_long clicks;
    A_u_longlong uid;
    A_long open;
    /* ---- Out ---- */
    A_long handled;                        /* 1 when the instance's editor ran the operation */
    A_u_char graph_changed;                /* the graph-changed flag after the operation */
    A_u_char structure_changed;            /* nodes or links were added or removed (before CALL_END) */
    A_u_char saved;                        /* CALL_END wrote the graph back */
    A_u_char send_drag;                    /* after PRESS and DRAG: the pressed element takes the drags */
    A_u_char refresh;                      /* the editor asked to be drawn again */
    double point_x, point_y;               /* FIND_BOTTOM_RIGHT */
    A_char status[QRV_EDITOR_STATUS_SIZE]; /* MOVE, STATUS: the element's status text */
    A_u_char fits;                         /* FRAME_GRAPH: every visible node box lies in the free part */
} QRV_EditorPanelOp;

typedef PF_Err (*QRV_EditorPanelEntryFunc)(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                           QRV_EditorPanelOp* op);

#ifdef __cplusplus
}
#endif

#endif
