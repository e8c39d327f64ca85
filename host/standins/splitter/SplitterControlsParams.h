#pragma once

#include "controls/entry/ControlsBuild.h"

// The splitter (clone) stand-in controls build: its parameter table and count.
extern const ControlsBuild kSplitterControlsBuild;
