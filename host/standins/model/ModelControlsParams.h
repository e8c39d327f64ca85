#pragma once

#include "controls/entry/ControlsBuild.h"

// The model stand-in controls build: its parameter table and count.
extern const ControlsBuild kModelControlsBuild;
