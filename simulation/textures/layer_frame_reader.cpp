#include "simulation/textures/layer_frame_reader.h"

#include <cstdio>

layer_frame_reader::layer_frame_reader(const KeyInfo& key, TextureCacheData& entry) : key_(key), entry_(entry) {}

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
    try {
        if (options_ != nullptr)
            clearRecieptOptions(key_, options_);
    } catch (...) {
        std::fprintf(stderr, "Quorvale: the render options of a layer frame could not be disposed of\n");
    }
    receipt_ = nullptr;
    options_ = nullptr;
}

void layer_frame_reader::checkout(std::size_t index) {
    if (entry_.no_checkout)
        return;
    release();
    index_ = index;
    if (index >= entry_.times.size()) {
        entry_.valid = false;
        failed_ = true;
        return;
    }
    if (entry_.worlds.size() <= index)
        entry_.worlds.resize(index + 1, nullptr);
    if (entry_.views.size() <= index)
        entry_.views.resize(index + 1, PF_LayerDef{});
    AEGP_WorldH world = nullptr;
    PF_LayerDef view{};
    bool done = false;
    try {
        done = prepareRenderOptions(key_, entry_.item, options_) == PF_Err_NONE && options_ != nullptr &&
               getWorldForTime(key_, entry_.item, options_, receipt_, entry_.times[index], world, view) ==
                   PF_Err_NONE &&
               view.data != nullptr;
    } catch (...) {
        // A host that throws (a missing suite) fails the frame, holding nothing.
        entry_.valid = false;
        failed_ = true;
        give_back();
        throw;
    }
    if (!done) {
        entry_.valid = false;
        failed_ = true;
        give_back();
        return;
    }
    entry_.worlds[index] = world;
    entry_.views[index] = view;
    entry_.width = view.width;
    entry_.height = view.height;
    armed_ = true;
}

void layer_frame_reader::release() noexcept {
    if (!armed_)
        return;
    armed_ = false;
    give_back();
    if (index_ < entry_.worlds.size())
        entry_.worlds[index_] = nullptr;
    if (index_ < entry_.views.size())
        entry_.views[index_] = PF_LayerDef{};
}
