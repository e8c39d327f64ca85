#pragma once

#include "controls/entry/ControlsBuild.h"

// The override ("Source") stand-in controls build: its parameter table and count.
extern const ControlsBuild kOverrideControlsBuild;
