/*
 * Turns a model node's primitive settings into mesh geometry. The settings are read up front, the
 * type selects one builder, and the object is closed by a single call at the end. The bevel
 * settings are read only for a box, since no other shape uses them.
 */
#include "models/prepare/primitive_object.h"

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"

namespace model_utils {

void build_primitive_object(generated_object& gen, const SimModelData& data, float time) {
    // The type is read at time 0 and the rest at `time`, so sizes and segments can animate while
    // the kind of shape stays fixed.
    const std::int32_t type = SimParamPopupAt(data.primitiveType, 0.0f);
    const float sx = SimParamNumberAt(data.primitiveSizeX, time);
    const float sy = SimParamNumberAt(data.primitiveSizeY, time);
    const float sz = SimParamNumberAt(data.primitiveSizeZ, time);
    const float gx = SimParamNumberAt(data.primitiveSegmentsX, time);
    const float gy = SimParamNumberAt(data.primitiveSegmentsY, time);
    const float gz = SimParamNumberAt(data.primitiveSegmentsZ, time);

    switch (type) {
    case 1: {
        // The bevel as entered: 0.01 (as a float) rounds the edges, anything smaller (or NaN) does not.
        const float bevel = SimParamNumberAt(data.primitiveBevelSize, time);
        if (!(bevel >= 0.01f)) {
            make_box_object(gen, segment_count(gx), segment_count(gy), segment_count(gz), sx, sy, sz);
        } else {
            const int n = segment_count(SimParamNumberAt(data.primitiveBevelSegments, time));
            // The segment counts go in as raw floats here, unlike the plain box, which takes them
            // through segment_count; only the bevel's own count is converted first.
            make_bevelled_box_object(gen, n, sx, sy, sz, gx, gy, gz, bevel);
        }
        break;
    }
    case 2:
        make_sphere_object(gen, segment_count(gx), segment_count(gy), sx);
        break;
    case 3:
        // The box's first face without its offset: the z = 0 plane, facing -z.
        add_plane_grid(gen, segment_count(gy), segment_count(gx), render::matrix::identity(), true, true, sy,
                       sx, {0.0f, 0.0f, -1.0f}, false);
        break;
    case 4:
        make_torus_object(gen, sx, sy, segment_count(gx), segment_count(gy));
        break;
    case 5:
        make_cylinder_object(gen, sx, sy, segment_count(gx), segment_count(gy));
        break;
    default:
        break;
    }
    // Runs for an unknown type too, so the object is closed even when no geometry was added.
    finish_generated_object(gen);
}

} // namespace model_utils
