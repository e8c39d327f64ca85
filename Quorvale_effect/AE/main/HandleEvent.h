#pragma once

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "host/include/AE_Effect.h"

struct MainEffectGlobals;

// The main effect's custom-UI event entry. A new-context event first reports the effect's layer ID
// to the companion suite (function 35; 0 when the layer or its ID cannot be had); then every event
// goes to the main effect's UI event handler. Result: the layer lookup's error for a new-context
// event, else 0.
PF_Err HandleEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                   PF_EventExtra* extra);

// Copies the plug-in's table of loaded editor images (not the images) into `images`, in table order
// (all null when the block holds none); returns the plug-in's global block, or null.
MainEffectGlobals* CopyImageArray(PF_InData* in_data, GRFX_ImageFile* images[kEditorImageCount]);
