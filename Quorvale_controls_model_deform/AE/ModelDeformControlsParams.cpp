// The model deform controls build: its own rows after the shared header.
#include "Quorvale_controls_model_deform/AE/ModelDeformControlsParams.h"

#include "Quorvale_controls_model_deform/params/ModelDeformControlsParamRows.h"

const ControlsBuild kModelDeformControlsBuild{"model_deform", model_deform_controls::kMatchName,
                                              model_deform_controls::kRows,
                                              model_deform_controls::kParamCount};
