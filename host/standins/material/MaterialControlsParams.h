#pragma once

#include "controls/entry/ControlsBuild.h"

// The material stand-in controls build: its parameter table and count.
extern const ControlsBuild kMaterialControlsBuild;
