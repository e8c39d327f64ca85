// The physics forces controls build: its own rows after the shared header.
#include "Quorvale_controls_phys_forces/AE/PhysForcesControlsParams.h"

#include "Quorvale_controls_phys_forces/params/PhysForcesControlsParamRows.h"

const ControlsBuild kPhysForcesControlsBuild{"phys_forces", phys_forces_controls::kMatchName,
                                             phys_forces_controls::kRows, phys_forces_controls::kParamCount};
