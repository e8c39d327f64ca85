#pragma once

#include "controls/entry/ControlsBuild.h"

// The physics-parameters stand-in controls build: its parameter table and count.
extern const ControlsBuild kPhysParamsControlsBuild;
