// The space force controls build: its own rows after the shared header.
#include "Quorvale_controls_spaceforce/AE/SpaceForceControlsParams.h"

#include "Quorvale_controls_spaceforce/params/SpaceForceControlsParamRows.h"

const ControlsBuild kSpaceForceControlsBuild{"spaceforce", spaceforce_controls::kMatchName,
                                             spaceforce_controls::kRows, spaceforce_controls::kParamCount};
