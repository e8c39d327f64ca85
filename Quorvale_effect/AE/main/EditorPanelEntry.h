#pragma once

#include "host/include/AE_Effect.h"
#include "host/include/QRV_EditorPanel.h"

// The editor panel's entry: prepares the instance's data as for an event and runs the operation on
// the instance's editor container (see QRV_EditorPanel.h). Every failure ends inside one catch-all.
PF_Err QuorvaleEditorPanelEntry(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                QRV_EditorPanelOp* op) noexcept;
