#pragma once

#include "controls/entry/ControlsBuild.h"

// The UI group stand-in controls build: its parameter table and count.
extern const ControlsBuild kUIGroupControlsBuild;
