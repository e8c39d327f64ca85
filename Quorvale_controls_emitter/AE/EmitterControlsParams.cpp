// The emitter controls build: its own rows after the shared header.
#include "Quorvale_controls_emitter/AE/EmitterControlsParams.h"

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"

const ControlsBuild kEmitterControlsBuild{"emitter", emitter_controls::kMatchName, emitter_controls::kRows,
                                          emitter_controls::kParamCount};
