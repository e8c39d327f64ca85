// The transform controls build: its own rows after the shared header.
#include "Quorvale_controls_transform/AE/TransformControlsParams.h"

#include "Quorvale_controls_transform/params/TransformControlsParamRows.h"

const ControlsBuild kTransformControlsBuild{"transform", transform_controls::kMatchName,
                                            transform_controls::kRows, transform_controls::kParamCount};
