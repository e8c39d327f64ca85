#include "models/prepare/host_path_object.h"

namespace particles {

Quorvale_host_path_object::Quorvale_host_path_object(const KeyInfo& key, std::int32_t id)
    : host_context(key), layer_id(id) {
    if (key.in_data != nullptr) {
        source_width = key.in_data->width;
        source_height = key.in_data->height;
    }
}

void Quorvale_host_path_object::find_source_layer() {}

void Quorvale_host_path_object::read_source_size() {}

void Quorvale_host_path_object::read_mask_paths(float) {}

void Quorvale_host_path_object::read_text_paths(float) {}

} // namespace particles
