#pragma once

// A source of layer frames for the renderer's textures: the frame driver's factory makes one per
// host layer, the particle bitmap registers it with the renderer and answers the renderer's texture
// callbacks through it.

#include <cstdint>
#include <functional>
#include <memory>

namespace gypsum {
struct texture;
}

namespace particles {

class texture_source {
public:
    virtual ~texture_source() = default;
    // Selects the frame for a phase of the particle's life (the instance value) in the time mode;
    // the result keys the texture's cache.
    virtual int frame_for_phase(int mode, float phase) = 0;
    // The pixels of the selected frame (kept alive by the source until release), or none.
    virtual std::shared_ptr<gypsum::texture> texture() = 0;
    // Gives the frame that texture() took back.
    virtual void release() = 0;
};

// Makes the texture source of a layer ID; none when the layer cannot serve textures.
using texture_source_factory = std::function<std::shared_ptr<texture_source>(std::int32_t layer_id)>;

} // namespace particles
