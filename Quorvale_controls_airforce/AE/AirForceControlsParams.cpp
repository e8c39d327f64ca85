// The air force controls build: its own rows after the shared header.
#include "Quorvale_controls_airforce/AE/AirForceControlsParams.h"

#include "Quorvale_controls_airforce/params/AirForceControlsParamRows.h"

const ControlsBuild kAirForceControlsBuild{"airforce", airforce_controls::kMatchName,
                                           airforce_controls::kRows, airforce_controls::kParamCount};
