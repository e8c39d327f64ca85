/*
 * Borrows a layer frame from the host and returns it when done. Both check-outs release the held
 * frame and then call take, which sets armed_ only once options, receipt and world have all been
 * obtained. With a cache entry, the world and view are also copied into the entry's slot index_,
 * which release clears again. failed_ is never reset, so one failure marks the reader for the rest
 * of its life.
 */
#include "simulation/textures/layer_frame_reader.h"

#include <cstdio>

// Only references to key and entry are kept, so both must outlive the reader.
layer_frame_reader::layer_frame_reader(const KeyInfo& key, TextureCacheData& entry)
    : key_(key), entry_(&entry), item_(entry.item) {}

layer_frame_reader::layer_frame_reader(const KeyInfo& key, AEGP_ItemH item) : key_(key), item_(item) {}

layer_frame_reader::~layer_frame_reader() {
    release();
}

void layer_frame_reader::give_back() noexcept {
    // A host that fails here has nothing left to give back: the handles are dropped either way.
    try {
        if (receipt_ != nullptr)
            clearReciept(key_, receipt_);
    } catch (...) {
        std::fprintf(stderr, "Quorvale: a layer frame could not be checked in\n");
    }
    // A separate try lets the options go back even when returning the receipt threw.
    try {
        if (options_ != nullptr)
            clearRecieptOptions(key_, options_);
    } catch (...) {
        std::fprintf(stderr, "Quorvale: the render options of a layer frame could not be disposed of\n");
    }
    forget();
}

void layer_frame_reader::forget() noexcept {
    receipt_ = nullptr;
    options_ = nullptr;
    world_ = nullptr;
    frame_ = PF_LayerDef{};
    armed_ = false;
}

bool layer_frame_reader::take(A_Time time) {
    if (entry_ != nullptr)
        item_ = entry_->item;
    PF_LayerDef view{};
    bool done = false;
    try {
        done = prepareRenderOptions(key_, item_, options_) == PF_Err_NONE && options_ != nullptr &&
               getWorldForTime(key_, item_, options_, receipt_, time, world_, view) == PF_Err_NONE &&
               view.data != nullptr;
    } catch (...) {
        // A host that throws (a missing suite) fails the frame, holding nothing.
        failed_ = true;
        // armed_ is still false here, so release would do nothing; the handles obtained so far
        // must be returned directly.
        give_back();
        throw;
    }
    if (!done) {
        failed_ = true;
        give_back();
        return false;
    }
    frame_ = view;
    armed_ = true;
    return true;
}

void layer_frame_reader::checkout(std::size_t index) {
    if (entry_ == nullptr || entry_->no_checkout)
        return;
    release();
    TextureCacheData& entry = *entry_;
    // This is set after release, which needs the old index to clear the right slot.
    index_ = index;
    if (index >= entry.times.size()) {
        entry.valid = false;
        failed_ = true;
        return;
    }
    if (entry.worlds.size() <= index)
        entry.worlds.resize(index + 1, nullptr);
    if (entry.views.size() <= index)
        entry.views.resize(index + 1, PF_LayerDef{});
    bool taken = false;
    try {
        taken = take(entry.times[index]);
    } catch (...) {
        entry.valid = false;
        throw;
    }
    if (!taken) {
        entry.valid = false;
        return;
    }
    entry.worlds[index] = world_;
    entry.views[index] = frame_;
    entry.width = frame_.width;
    entry.height = frame_.height;
}

void layer_frame_reader::checkout_at(A_Time time) {
    release();
    take(time);
}

void layer_frame_reader::release() noexcept {
    if (!armed_)
        return;
    give_back();
    if (entry_ == nullptr)
        return;
    // The slot is cleared only if the entry's lists still reach that index.
    if (index_ < entry_->worlds.size())
        entry_->worlds[index_] = nullptr;
    if (index_ < entry_->views.size())
        entry_->views[index_] = PF_LayerDef{};
}
