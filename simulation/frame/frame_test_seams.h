#pragma once

// Seams through which tests stand in for the parts of a frame that are not under test: the
// emitters (particles appended after each generation run) and the OpenGL target. A frame takes the
// seams set when it starts; with none set (the default) it runs as built.

#include <functional>
#include <memory>
#include <vector>

#include "Quorvale_render/particle_bitmap/opengl_bitmap.h"
#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/matrix.h"
#include "simulation/physics/physics_loops.h"

class SimBundle;
struct SimInfo;

namespace particles {

struct frame_test_seams {
    // Called after every generation run (the physics loops' included); may append to run.out and set
    // the thread data's flags and lists.
    generation_observer after_generation;
    // Makes the frame's OpenGL target in place of the renderer's, with the arguments the driver
    // gives make_quorvale_opengl_bitmap.
    std::function<std::shared_ptr<opengl_bitmap>(const bitmap_info& output, std::shared_ptr<z_buffer> depth,
                                                 int render_output, SimInfo& sim, float time,
                                                 texture_source_factory textures)>
        make_opengl_bitmap;
};

// Sets the seams of the frames that start from now on; an empty record removes them.
void set_frame_test_seams(frame_test_seams seams);

} // namespace particles
