#pragma once

#include "controls/entry/ControlsBuild.h"

// The lights (shading) stand-in controls build: its parameter table and count.
extern const ControlsBuild kLightsControlsBuild;
