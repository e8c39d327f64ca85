#include "simulation/textures/layer_frame_reader.h"

layer_frame_reader::layer_frame_reader(const KeyInfo& key, TextureCacheData& entry) : key_(key), entry_(entry) {}

layer_frame_reader::~layer_frame_reader() {
    release();
}

void layer_frame_reader::checkout(std::size_t index) {
    if (entry_.no_checkout)
        return;
    release();
    index_ = index;
    const auto fail = [this] {
        entry_.valid = false;
        failed_ = true;
        if (receipt_ != nullptr)
            clearReciept(key_, receipt_);
        if (options_ != nullptr)
            clearRecieptOptions(key_, options_);
        receipt_ = nullptr;
        options_ = nullptr;
    };
    if (index >= entry_.times.size()) {
        fail();
        return;
    }
    if (entry_.worlds.size() <= index)
        entry_.worlds.resize(index + 1, nullptr);
    if (entry_.views.size() <= index)
        entry_.views.resize(index + 1, PF_LayerDef{});
    AEGP_WorldH world = nullptr;
    PF_LayerDef view{};
    if (prepareRenderOptions(key_, entry_.item, options_) != PF_Err_NONE || options_ == nullptr ||
        getWorldForTime(key_, entry_.item, options_, receipt_, entry_.times[index], world, view) != PF_Err_NONE ||
        view.data == nullptr) {
        fail();
        return;
    }
    entry_.worlds[index] = world;
    entry_.views[index] = view;
    entry_.width = view.width;
    entry_.height = view.height;
    armed_ = true;
}

void layer_frame_reader::release() {
    if (!armed_)
        return;
    armed_ = false;
    if (receipt_ != nullptr)
        clearReciept(key_, receipt_);
    if (options_ != nullptr)
        clearRecieptOptions(key_, options_);
    receipt_ = nullptr;
    options_ = nullptr;
    if (index_ < entry_.worlds.size())
        entry_.worlds[index_] = nullptr;
    if (index_ < entry_.views.size())
        entry_.views[index_] = PF_LayerDef{};
}
