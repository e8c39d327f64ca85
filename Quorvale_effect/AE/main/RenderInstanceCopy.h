#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/include/AE_Effect.h"

namespace particles {
class sequence_cache;
}

class QuorvaleGlobalData;
class TreeHouse;

// What a render stores in its instance: the frame duration (host time units), the time scale and the
// composition time of the effect's time 0.
struct RenderTiming {
    std::int32_t frameDuration = 0;
    std::int32_t timeScale = 0;
    A_Time compTime{0, 1};
};

// A render's own copy of its effect instance.
//
// The render thread and the interface thread reach one instance at once, and every command holds
// the instance's lock while it uses the instance data. A frame takes seconds, so the render holds
// the lock only while it takes what the frame reads:
//   - under the lock: the live graph is brought up to date with its stored records (as every command
//     does), the render's timing is stored in the live instance, the graph is copied (its full record,
//     the node records' save ids left as they were), the node boxes' helpers and selected flags and the
//     session's frame values are read, and the live graph gives back the effect references its
//     preparation took;
//   - without it: the copy is rebuilt into a graph of its own, bound to instance data of its own that
//     holds this command's inputs (in_data, basic suite) and the instance's host identification.
// The copy's nodes, records and parameter readers belong to this render alone: an interface command
// may edit, reload or free the live graph, and prepare the live instance data with its own inputs,
// while the frame simulates and draws; the frame's readers call the host through this command's
// inputs only. The session's frame values go back under the lock once more (StoreSessionCounts).
class RenderInstanceCopy {
public:
    RenderInstanceCopy();
    ~RenderInstanceCopy();
    RenderInstanceCopy(const RenderInstanceCopy&) = delete;
    RenderInstanceCopy& operator=(const RenderInstanceCopy&) = delete;

    // Takes the copy as described above. False, with nothing taken, when the command names no live
    // instance. A graph record that cannot be read back leaves an empty graph and sets *err to
    // PF_Err_INTERNAL_STRUCT_DAMAGED.
    bool Take(PF_InData* in_data, const RenderTiming& timing, A_Err* err);

    QuorvaleGlobalData* Data() const { return data_.get(); }
    TreeHouse* Tree() const;

    // The helpers switch and selected state of the live node box of node `uid`; false when the
    // editor has no box for it.
    bool BoxFlags(std::uint64_t uid, std::uint8_t& helpers, std::uint8_t& selected) const;

    // Ends the copy's hold on the host: its nodes give back their controls effects.
    void Setdown();

    // Writes the simulation's values back into the instance's session record, under its lock.
    static void StoreSessionCounts(PF_InData* in_data, std::int32_t lastParticleCount,
                                   std::int32_t studioModelChoice);

    // Read from the session record when the copy was taken.
    std::uint64_t graphState = 0;
    std::int32_t lastParticleCount = 0;
    std::int32_t studioModelChoice = 0;
    std::shared_ptr<particles::sequence_cache> sequenceCache; // made with the session's first render

private:
    struct BoxFlagsEntry {
        std::uint64_t uid;
        std::uint8_t helpers;
        std::uint8_t selected;
    };

    std::unique_ptr<QuorvaleGlobalData> data_;
    std::vector<BoxFlagsEntry> boxes_;
    bool setUp_ = false;
};
