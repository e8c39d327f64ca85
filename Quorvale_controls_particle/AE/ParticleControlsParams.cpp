// The particle controls build: its own rows after the shared header.
#include "Quorvale_controls_particle/AE/ParticleControlsParams.h"

#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"

const ControlsBuild kParticleControlsBuild{"particle", particle_controls::kMatchName,
                                           particle_controls::kRows, particle_controls::kParamCount};
