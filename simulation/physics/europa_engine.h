#pragma once

// The rigid-body physics engine of one frame, built from the frame's SimInfo and destroyed when the
// frame ends.

#include <cstdint>

struct SimInfo;

namespace particles {

class europa_engine {
public:
    explicit europa_engine(SimInfo& info);
    europa_engine(const europa_engine&) = delete;
    europa_engine& operator=(const europa_engine&) = delete;
    virtual ~europa_engine();

    // Resets the engine for a run.
    virtual void reset();

    // Whether physics takes part in the frame. Rigid bodies are not part of this build yet: the
    // engine is never active.
    bool active() const { return active_; }
    // Whether the engine's world was set up during the frame.
    bool world_set_up() const { return world_set_up_; }

    std::uint8_t abort = 0;
    SimInfo* info = nullptr;

private:
    bool active_ = false;
    bool world_set_up_ = false;
};

} // namespace particles
