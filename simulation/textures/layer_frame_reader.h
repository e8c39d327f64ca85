#pragma once

// Check-out of one cached layer frame for the length of a frame: the frame goes into the cache
// entry's world and view of that index, and is given back when the reader is destroyed.

#include <cstddef>

#include "Quorvale_panel/AE/render/RenderInputs.h"

class layer_frame_reader {
public:
    layer_frame_reader(const KeyInfo& key, TextureCacheData& entry);
    layer_frame_reader(const layer_frame_reader&) = delete;
    layer_frame_reader& operator=(const layer_frame_reader&) = delete;
    // Gives the frame back (see release).
    ~layer_frame_reader();

    // Checks out frame `index` of the entry's times into its world and view of that index and
    // stores the frame's size in the entry. Nothing happens when the entry's frames are held
    // (no_checkout). On failure the entry becomes invalid, failed() is set and what was taken is
    // given back; a host that throws (a missing suite) is passed on after that. A second check-out
    // gives the first frame back first.
    void checkout(std::size_t index);
    // Gives the checked-out frame back, if any, and clears the entry's world and view of it.
    void release() noexcept;

    bool failed() const { return failed_; }

private:
    void give_back() noexcept;

    const KeyInfo& key_;
    TextureCacheData& entry_;
    AEGP_RenderOptionsH options_ = nullptr;
    AEGP_FrameReceiptH receipt_ = nullptr;
    std::size_t index_ = 0;
    bool armed_ = false;
    bool failed_ = false;
};
