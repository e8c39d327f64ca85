#pragma once

// The one reader of a layer's frame. Bound to a cache entry, it checks frame `index` of the entry's
// times out into the entry's world and view of that index for the length of a frame; bound to a
// layer item only, it checks out the frame at a given time into the reader itself (frame()). Either
// way the frame is given back when the reader is released or destroyed.

#include <cstddef>

#include "Quorvale_panel/AE/render/RenderInputs.h"

class layer_frame_reader {
public:
    layer_frame_reader(const KeyInfo& key, TextureCacheData& entry);
    layer_frame_reader(const KeyInfo& key, AEGP_ItemH item);
    layer_frame_reader(const layer_frame_reader&) = delete;
    layer_frame_reader& operator=(const layer_frame_reader&) = delete;
    // Gives the frame back (see release).
    ~layer_frame_reader();

    // Checks out frame `index` of the entry's times into its world and view of that index and
    // stores the frame's size in the entry. Nothing happens when the entry's frames are held
    // (no_checkout) or the reader has no entry. On failure the entry becomes invalid, failed() is
    // set and what was taken is given back; a host that throws (a missing suite) is passed on after
    // that. A second check-out gives the first frame back first.
    void checkout(std::size_t index);
    // Checks out the item's frame at `time` into frame(); no entry is touched. On failure failed() is
    // set and nothing is held; a host that throws is passed on after that. A second check-out gives
    // the first frame back first.
    void checkout_at(A_Time time);
    // Gives the checked-out frame back, if any, and clears the entry's world and view of it.
    void release() noexcept;
    // Drops the handles without giving them back: for a reader whose release cannot run on the thread
    // that must call the host; the frame then stays with the host until the render ends.
    void forget() noexcept;

    bool failed() const { return failed_; }
    bool holding() const { return armed_; }
    // The frame of the last checkout_at (empty when none is held).
    const PF_LayerDef& frame() const { return frame_; }

private:
    // The item's frame at `time` into frame_; false (holding nothing) when the host refuses.
    bool take(A_Time time);
    void give_back() noexcept;

    const KeyInfo& key_;
    TextureCacheData* entry_ = nullptr;
    AEGP_ItemH item_ = nullptr;
    AEGP_RenderOptionsH options_ = nullptr;
    AEGP_FrameReceiptH receipt_ = nullptr;
    AEGP_WorldH world_ = nullptr;
    PF_LayerDef frame_{};
    std::size_t index_ = 0;
    bool armed_ = false;
    bool failed_ = false;
};
