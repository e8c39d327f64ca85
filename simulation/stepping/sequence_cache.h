#pragma once

// Births carried from one frame of an effect instance to the next. A frame's particles are computed
// in closed form at its target time, but part of each birth's work does not depend on that time:
// the life draw, the birth-chance draw, the unit draw and the placement (position, start velocity,
// the random state after them). A later frame of the same instance, with the same settings, takes
// those from here for the sub-steps an earlier frame computed and recomputes the rest (death at the
// target, age, appearance over life, advance, manipulators, projection).
//
// Owned by the instance's session data through a shared pointer; the render job hands it to the
// frame, which holds it (a lease) for the length of the frame, so two frames of one instance never
// use it at once and a deleted instance's cache lives on only until its last frame ends.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/vec.h"

namespace particles {

// One placed birth of a sub-step: what its draws and placement gave. Births that died before the
// target time of the frame that recorded them, failed the birth chance or were discarded by
// placement are not kept: they give no particle at any later target either.
struct carried_birth {
    std::uint32_t event = 0;        // birth event of the sub-step, 0 for its first
    std::uint32_t random_state = 1; // after placement
    float life_draw = 0.0f;         // the signed draw the life is made from
    float random_value = 0.0f;      // the unit draw made at birth
    render::vec3 position;          // birth position
    render::vec3 velocity;          // start velocity
};
static_assert(sizeof(carried_birth) == 40, "carried births stay compact");

// The births of one sub-step; `complete` once every birth of the sub-step is in.
struct carried_step {
    std::vector<carried_birth> births;
    std::uint8_t complete = 0;
};

// What one bundle carries: the key of everything its births depend on, the latest target time
// they were recorded for, and its sub-steps.
struct carried_bundle {
    std::uint64_t key = 0;
    double time = 0.0;
    std::vector<carried_step> steps;
    // Set when the run continues a frame of the same key (a sequence): only then are births
    // recorded, so that a frame rendered on its own keeps no records.
    std::uint8_t follows = 0;
    std::uint8_t seen = 0;
};

class sequence_cache {
public:
    // The most bytes of births kept for one instance: past it, later sub-steps are not recorded.
    static constexpr std::size_t kDefaultByteCap = std::size_t(44) << 20;

    sequence_cache() = default;
    sequence_cache(const sequence_cache&) = delete;
    sequence_cache& operator=(const sequence_cache&) = delete;

    // The bundle's entry for a run at `time` with `key`, its steps sized for `steps` sub-steps. An
    // entry of another key, or recorded for a later time, is emptied first: births dropped at a
    // later target may live at an earlier one. The entry `follows` when a frame of the same key at
    // this time or earlier came before. Called on the calling thread before any part runs.
    carried_bundle& bundle(std::int32_t id, std::uint64_t key, double time, std::size_t steps);

    // The bundle's entry as the frame's run set it up; null when there is none.
    carried_bundle* find(std::int32_t id);

    // Whether `bytes` more may be recorded, and counts them when so.
    bool take_bytes(std::size_t bytes);
    std::size_t bytes() const { return bytes_.load(); }
    void set_byte_cap(std::size_t cap) { cap_ = cap; }

    // Drops every bundle's births and the kept particle list (a cancelled or failed frame, memory
    // pressure).
    void drop();

    // The particle list of the instance's last rendered frame, emptied, its memory kept: a later
    // frame fills the pages the system has already cleared instead of fresh ones. Empty when none
    // is kept.
    std::vector<particle_info> take_list();
    void keep_list(std::vector<particle_info>&& list);

    // Counts of the sub-steps taken from the cache and recorded into it, for tests.
    std::atomic<std::uint64_t> reused_steps{0};
    std::atomic<std::uint64_t> recorded_steps{0};

    // The lease a frame holds: false when another frame has it.
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
    std::map<std::int32_t, carried_bundle> bundles_;
    std::vector<particle_info> list_;
    std::atomic<std::size_t> bytes_{0};
    std::size_t cap_ = kDefaultByteCap;
};

// Whether frames use the births their instance carries (on unless set); benchmarks and tests turn
// it off to compute frames alone. Returns the setting it replaces.
bool set_carrying(bool on);
bool carrying();

// Running FNV-1a over the bytes of the values a key covers.
class key_hash {
public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= p[i];
            value_ *= 1099511628211ull;
        }
    }
    template <class T> void add(const T& v) { bytes(&v, sizeof v); }
    template <class T> void add(const std::vector<T>& v) {
        add(v.size());
        if (!v.empty())
            bytes(v.data(), v.size() * sizeof(T));
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

} // namespace particles
