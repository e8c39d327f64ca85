#pragma once

// The one entry of the particle simulation: simulates the render bundles of a SimInfo up to a time
// and renders the frame into the output that the SimInfo describes.

struct SimInfo;

// 0 rendered; 2 cancelled (host abort, a frame rate that is not positive, a renderer failure, an
// aborted software render); any other positive value is a failure passed on from the physics
// loops. Throws std::invalid_argument, before anything is drawn, when the SimInfo has no camera
// matrix or no usable output (depth other than 8, 16 or 32 bits, negative size, no pixels or rows
// too short for its width); std::bad_alloc and the host-suite errors pass through. Everything the
// frame builds is released on every path, results and exceptions alike.
int GetSimulationStateForTime(SimInfo& info, float time);

// Returns 0 and has no effect.
int PrepareSimulationStateForTime(SimInfo& info, float time);

namespace particles {

// Called by the driver on the render thread when a frame starts, after the entry check; a test sets
// it to observe the frame's SimInfo or to hold the frame. Null (the default) calls nothing.
using frame_test_hook = void (*)(SimInfo& info, float time);
void set_frame_test_hook(frame_test_hook hook);

} // namespace particles
