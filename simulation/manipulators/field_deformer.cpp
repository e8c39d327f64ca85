// The Fields node's manipulator: construction from the record (parameters, origins from nulls or
// lights, the Object field's model), the dispatch of `apply` and the building blocks that the field
// types share. The field types are in field_deform_modes.cpp, the guides in field_guides.cpp.

#include "simulation/manipulators/field_deformer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/types/rotation.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"

namespace particles {

namespace {

// Taking the control as a pointer to member lets the constructor read any control through one
// call, with or without a record. A null record reads as 0 here and in popup_at, and as false in
// checkbox_at.
float number_at(SimForceData* record, ExternalParam* SimForceData::*member, float time) {
    return record != nullptr ? SimParamNumberAt(record->*member, time) : 0.0f;
}
std::int32_t popup_at(SimForceData* record, ExternalParam* SimForceData::*member, float time) {
    return record != nullptr ? SimParamPopupAt(record->*member, time) : 0;
}
bool checkbox_at(SimForceData* record, ExternalParam* SimForceData::*member, float time) {
    return record != nullptr && SimParamCheckboxAt(record->*member, time);
}

// The node's "Affect Over Life" curve. The frame's caches normally hold it; a record without one
// gets it made here, a record whose cache is of another kind keeps it and the manipulator owns a
// curve of its own. Without a record the curve is a constant 1 (the full effect at every age).
std::shared_ptr<const cached_curve> deform_over_life(SimForceData* record) {
    // A single sample of 1 makes over_life_blend keep the deformed position whole at every age.
    if (record == nullptr) {
        auto curve = std::make_shared<cached_curve>();
        curve->samples.push_back(1.0f);
        return curve;
    }
    // The cast gives null both for a record without a cache and for one whose cache is of another
    // kind, so the two cases go through the same steps below.
    auto cache = std::dynamic_pointer_cast<const deform_cached_params>(record->cachedParams);
    if (!cache) {
        cache_over_life_params({record});
        // Read again because the call above may have filled the record's cache. If the cast still
        // fails, the record's own cache is left alone and a private one is made.
        cache = std::dynamic_pointer_cast<const deform_cached_params>(record->cachedParams);
    }
    if (!cache)
        cache = std::make_shared<const deform_cached_params>(record);
    // Aliasing shared_ptr: it points at the curve inside the cache but shares ownership of the
    // whole cache, so the curve stays alive as long as the manipulator holds it, even if the
    // record drops its cache.
    return {cache, &cache->affect_over_life};
}

// The translation of a host matrix (row vectors, translation in the last row) over its
// homogeneous component, each value converted to float before the division.
render::vec3 matrix_origin(const A_Matrix4& m) {
    // A last row of (200, 100, 0, 2) gives the point (100, 50, 0).
    const float w = static_cast<float>(m.mat[3][3]);
    return {static_cast<float>(m.mat[3][0]) / w, static_cast<float>(m.mat[3][1]) / w,
            static_cast<float>(m.mat[3][2]) / w};
}

// A fixed-size, NUL-terminated name as a string (never reading past the array).
template <std::size_t N> std::string layer_name(const char (&name)[N]) {
    // memchr returns null when the name fills the whole array without a terminator; then all N
    // characters are taken.
    const void* end = std::memchr(name, 0, N);
    return std::string(name, end != nullptr ? static_cast<const char*>(end) - name : N);
}

// Bounding box of the scene's vertices, from the fields' start values (100000 and -100000).
void compute_bbox(simple_scene& scene) {
    // The box starts inverted, with min above max. A scene without vertices keeps it that way, and
    // then no point passes deform_object's test for lying between the two corners.
    scene.bbox_min = {100000.0f, 100000.0f, 100000.0f};
    scene.bbox_max = {-100000.0f, -100000.0f, -100000.0f};
    for (const render::vec3& v : scene.vertices) {
        scene.bbox_min = {std::min(scene.bbox_min.x, v.x), std::min(scene.bbox_min.y, v.y),
                          std::min(scene.bbox_min.z, v.z)};
        scene.bbox_max = {std::max(scene.bbox_max.x, v.x), std::max(scene.bbox_max.y, v.y),
                          std::max(scene.bbox_max.z, v.z)};
    }
    scene.bbox_valid = true;
}

} // namespace

// Value of a field curve at q, the particle's age as a fraction of its life. A curve without
// samples counts as full effect, and one that does not vary is answered from its first sample
// without interpolation.
float sample_field_curve(const cached_curve& curve, double q) {
    if (curve.samples.empty())
        return 1.0f;
    if (!curve.varying)
        return curve.samples[0];
    return curve.at(static_cast<float>(q));
}

// Reads every control at the one time t, so an instance describes the field at that moment only.
// The order matters: load_object_scene needs origin and size, the axis choice may replace orient,
// and prepare_matrices comes last because it derives its matrices from the final size, orient,
// scale and apply_angles.
deformer_manipulator::deformer_manipulator(SimForceData* record_, const SimRenderData& render_data_,
                                           emitter_generator* generator_, float time_)
    : record_manipulator(record_, time_), over_life(deform_over_life(record_)), render_data(&render_data_),
      generator(generator_) {
    SimForceData* r = record;
    const float t = time;

    // A record without a type control carries its type as a plain value; otherwise the popup
    // decides. A null record takes the popup branch and gets 0.
    field_type = record != nullptr && record->type == nullptr ? record->typeValue
                                                              : popup_at(r, &SimForceData::type, t);
    origin_use = popup_at(r, &SimForceData::originType, t);
    if (r != nullptr) {
        const render::vec2 xy = SimParamPointAt(r->positionXY, t);
        origin = {xy.x, xy.y, SimParamNumberAt(r->positionZ, t)};
    }
    size = number_at(r, &SimForceData::size, t);
    size_y = number_at(r, &SimForceData::sizeY, t);
    size_z = number_at(r, &SimForceData::sizeZ, t);
    enclose = checkbox_at(r, &SimForceData::invert, t);
    // Percent to fraction: a feather of 25 becomes 0.25, so feather_blend starts to act at a ratio
    // of 0.75.
    feather = number_at(r, &SimForceData::feather, t) / 100.0f;
    scale = {number_at(r, &SimForceData::scaleX, t) * 0.01f, number_at(r, &SimForceData::scaleY, t) * 0.01f,
             number_at(r, &SimForceData::scaleZ, t) * 0.01f};
    amount = number_at(r, &SimForceData::amount, t) / 100.0f;
    size_amount = number_at(r, &SimForceData::particleSizeAmount, t) / 100.0f;
    position_amount = number_at(r, &SimForceData::particlePositionAmount, t) / 100.0f;
    color_amount = number_at(r, &SimForceData::particleColourAmount, t) / 100.0f;
    opacity_amount = number_at(r, &SimForceData::particleOpacityAmount, t) / 100.0f;
    blur = number_at(r, &SimForceData::particleBlurAmount, t);
    twist_amount = number_at(r, &SimForceData::particleTwistAmount, t) / 100.0f;
    twist_distance = number_at(r, &SimForceData::particleTwistDistance, t);
    spiral_type = popup_at(r, &SimForceData::rotationAxisOrSpiralType, t);
    spiral_amount = number_at(r, &SimForceData::rotationAmountOrSpiralAmount, t) / 100.0f;
    spiral_size_amount = number_at(r, &SimForceData::spiralAmountBySize, t) / 100.0f;
    // Becomes radians per unit of length: a control value of 100 gives 0.01, so at full amount a
    // point 100 units along the local x axis is turned by 1 radian, on a circle of radius 100.
    bend_amount = number_at(r, &SimForceData::particleBendAmount, t) / 10000.0f;
    // The divisor is this large because deform_stretch multiplies by the squared height: 100 gives
    // 0.0001, and at a local y of 100 the x and z scale is 1 + 0.0001 * 9999, about 2.
    stretch_amount = number_at(r, &SimForceData::particleStretchAmount, t) / 1000000.0f;
    twister_amount = number_at(r, &SimForceData::particleTwisterAmount, t) / 10000.0f;
    randomize = number_at(r, &SimForceData::randomize, t) / 100.0f;
    if (r != nullptr && r->particleColour != nullptr) {
        SimParamARGB colour{r->particleColour};
        const GR_ARGB c = colour.GetValueAtTime(t);
        particle_color = {c.a, c.r, c.g, c.b};
    }
    apply_angles = {degrees_to_radians(number_at(r, &SimForceData::rotateX, t)),
                    degrees_to_radians(number_at(r, &SimForceData::rotateY, t)),
                    degrees_to_radians(number_at(r, &SimForceData::rotateZ, t))};
    orient = {degrees_to_radians(number_at(r, &SimForceData::orientationX, t)),
              degrees_to_radians(number_at(r, &SimForceData::orientationY, t)),
              degrees_to_radians(number_at(r, &SimForceData::orientationZ, t))};
    projection_type = popup_at(r, &SimForceData::projectionType, t);
    field_affect = popup_at(r, &SimForceData::affectArea, t);

    // For these three types a fixed axis choice replaces the orientation angles read above.
    // Stretch and Twist work along the local y axis: choice 1 lays it along x by a quarter turn
    // about z, choice 2 leaves it on y, and choice 3 lays it along z by a quarter turn about x.
    if (field_type == kFieldBend || field_type == kFieldStretch || field_type == kFieldTwist) {
        switch (popup_at(r, &SimForceData::axisChoice, t)) {
        case 1:
            orient = {0.0f, 0.0f, 1.5707964f};
            break;
        case 2:
            orient = {0.0f, 0.0f, 0.0f};
            break;
        case 3:
            orient = {1.5707964f, 0.0f, 0.0f};
            break;
        default:
            break; // "Free": the orient angles
        }
    } else if (field_type == kFieldObject && r != nullptr) {
        // Needs a record, since the loader dereferences it without a check.
        load_object_scene();
    }

    // Popup value 2 collects origins from null layers and 3 from lights, both through the same
    // name filter. If no name matches, the list stays empty and apply uses the single origin from
    // the controls.
    if (origin_use == 2 || origin_use == 3) {
        const std::string filter = record_name_filter(r);
        if (origin_use == 2) {
            for (const Quorvale_Layer_generic& null_layer : render_data->layers)
                if (name_filter_selects(filter, layer_name(null_layer.name)))
                    origins.push_back(matrix_origin(null_layer.matrix));
        } else {
            for (const Quorvale_Light& light : render_data->lights)
                if (name_filter_selects(filter, layer_name(light.name)))
                    origins.push_back(matrix_origin(light.matrix));
        }
    }

    prepare_matrices();
}

deformer_manipulator::~deformer_manipulator() = default;

// Loads the model and moves its vertices into the particles' space, so that deform_object can test
// particle positions against the box and triangles directly. The origin, size and time must
// already be set.
void deformer_manipulator::load_object_scene() {
    SimForceData* r = record;
    const float t = time;
    std::string path = r->modelFile.GetFilePath(0.0f);
    // With the error_code overload a failing lookup does not throw; it reads as "does not exist"
    // and leads to the absolute path.
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error))
        path = r->modelFile.GetAbsoluteFilePath(0.0f);
    scene = SimpleSceneFromModel(path);

    render::vec3 offset;
    if (checkbox_at(r, &SimForceData::modelSnapToCentre, t)) {
        compute_bbox(scene);
        // Minus the centre of the box: an x range of 10 to 30 gives an offset of -20.
        offset = {-(scene.bbox_min.x + (scene.bbox_max.x - scene.bbox_min.x) * 0.5f),
                  -(scene.bbox_min.y + (scene.bbox_max.y - scene.bbox_min.y) * 0.5f),
                  -(scene.bbox_min.z + (scene.bbox_max.z - scene.bbox_min.z) * 0.5f)};
    }
    float factor = 1.0f;
    if (checkbox_at(r, &SimForceData::modelNormalizeToSize, t)) {
        // Computed here as well because snapping may be off. The vertices are still untouched at
        // this point, so the box is the same either way.
        compute_bbox(scene);
        // Only the x extent counts: a model 50 wide with a field size of 200 is scaled by 4 on all
        // axes, keeping its proportions.
        factor = size / (scene.bbox_max.x - scene.bbox_min.x);
    }
    const float s = factor * (number_at(r, &SimForceData::modelSize, t) / 100.0f);
    const render::vec3 angles{degrees_to_radians(number_at(r, &SimForceData::modelAngleX, t)),
                              degrees_to_radians(number_at(r, &SimForceData::modelAngleY, t)),
                              degrees_to_radians(number_at(r, &SimForceData::modelAngleZ, t))};
    const render::vec2 xy = SimParamPointAt(r->modelPositionXY, t);
    const render::vec3 position{xy.x, xy.y, SimParamNumberAt(r->modelPositionZ, t)};

    // origin + s R(angles) (v + offset + position).
    const render::matrix m =
        translation(origin) * scaling({s, s, s}) * euler_rotation_expanded(angles) *
        translation({offset.x + position.x, offset.y + position.y, offset.z + position.z});
    for (render::vec3& v : scene.vertices)
        v = render::transform_point(m, v);
    // The boxes made above belong to the untransformed vertices; deform_object needs the box of
    // the placed model for its early exit.
    compute_bbox(scene);
    // deform_object casts its rays against scene.triangles, so the faces must be split before the
    // first particle.
    scene.triangulate();
}

// Derives everything the field types need more than once. It must run again after a change to
// size, orient, scale or apply_angles. The origin is left out of all these matrices, which is why
// ApplyDeformModes can switch origins without a rebuild.
void deformer_manipulator::prepare_matrices() {
    rotation_ = euler_rotation_expanded(orient);
    rotation_inverse_ = render::inverse(rotation_);
    // Not the same as rotation_inverse_: negating the angles keeps the order of the axis turns,
    // whereas the inverse reverses it. The two agree for a turn about a single axis. Box and Grad
    // use this one; Bend, Stretch and Twist use the true inverse.
    local_rotation_ = euler_rotation_expanded(-orient);
    apply_transform_identity_ =
        scale.x == 1.0f && apply_angles.x == 0.0f && apply_angles.y == 0.0f && apply_angles.z == 0.0f;
    apply_transform_ = scaling({scale.x, scale.x, scale.x}) * euler_rotation_expanded(apply_angles);
    // Maps the box to the cube from -1 to 1, so the largest absolute coordinate tells how far out
    // a point is: with a size of 100, a local x of 50 becomes 0.5. A zero extent makes these
    // matrices meaningless, so box_degenerate_ has to be checked before they are used.
    box_to_local_ = scaling({1.0f / size, 1.0f / size_y, 1.0f / size_z}) * local_rotation_;
    box_from_local_ = render::inverse(box_to_local_);
    box_degenerate_ = size == 0.0f || size_y == 0.0f || size_z == 0.0f;
}

void deformer_manipulator::apply(particle_info& particle) {
    if (!origins.empty()) {
        ApplyDeformModes(particle);
        return;
    }
    deform_once(particle);
}

void deformer_manipulator::deform_once(particle_info& particle) {
    switch (field_type) {
    case kFieldSphere:
        deform_sphere(particle);
        break;
    case kFieldBox:
        deform_box(particle);
        break;
    case kFieldGrad:
        deform_gradient(particle);
        break;
    case kFieldRadialGrad:
        deform_radial_gradient(particle);
        break;
    case kFieldBlackHole:
        deform_black_hole(particle);
        break;
    case kFieldObject:
        deform_object(particle);
        break;
    case kFieldBend:
        deform_bend(particle);
        break;
    case kFieldStretch:
        deform_stretch(particle);
        break;
    case kFieldTwist:
        // Any other area value leaves the particle unchanged and takes no random draw.
        if (field_affect == 1)
            deform_twist(particle);
        else if (field_affect == 2)
            deform_twist_in_sphere(particle);
        break;
    case kFieldSpiral:
        deform_spiral(particle);
        break;
    default:
        break;
    }
}

// Runs the field once per listed origin, in list order, each pass starting from the result of the
// one before. It overwrites the member origin and leaves the last one used there, so one instance
// must not work on two particles at the same time.
void deformer_manipulator::ApplyDeformModes(particle_info& particle) {
    if (field_type == kFieldBlackHole) {
        // Looping here would pull the particle toward every origin in turn and draw random numbers
        // for each.
        deform_black_hole(particle); // picks one origin itself
        return;
    }
    for (const render::vec3& o : origins) {
        origin = o;
        deform_once(particle);
    }
}

// Moves the particle toward target and applies the field's size, colour, blur and opacity. Only
// the movement scales with k; the other properties use their own amounts in full, unless k is 0,
// which skips the whole pass.
void deformer_manipulator::property_pass(const field_saved_state& saved, particle_info& particle, float k,
                                         const render::vec3& target) const {
    if (k == 0.0f)
        return;
    // With k = 0.5 and a position amount of 0.5, p is 0.25: a particle at 100 with its target at
    // 200 goes to 125.
    const float p = k * position_amount;
    if (p != 0.0f)
        particle.position = (1.0f - p) * particle.position + p * target;
    particle.size = saved.size * size_amount;
    render::rgba<float>& c = particle.colour;
    c.red = particle_color.red * color_amount + c.red * (1.0f - color_amount);
    c.green = particle_color.green * color_amount + c.green * (1.0f - color_amount);
    c.blue = particle_color.blue * color_amount + c.blue * (1.0f - color_amount);
    clamp_colour(c);
    if (blur > 0.0f)
        particle.blur_radius = saved.blur + blur;
    // The amount is what gets removed: 0.25 turns an alpha of 0.8 into 0.6, and 1 makes the
    // particle fully transparent.
    if (opacity_amount > 0.0f)
        c.alpha = c.alpha * (1.0f - opacity_amount);
}

// Scales and turns the particle about the current origin. The callers run it after property_pass
// and before feather_blend, so it acts on the moved position.
void deformer_manipulator::apply_field_transform(particle_info& particle) const {
    if (apply_transform_identity_)
        return;
    particle.position = origin + rotate_vector(apply_transform_, particle.position - origin);
}

// Fades the effect back to the saved state near the field's edge. The ratio is the particle's
// place between the origin (0) and the edge (1); callers invert it for "Enclose". With a feather
// of 0.25 and a ratio of 0.9 the saved state gets a weight of 0.6.
void deformer_manipulator::feather_blend(const field_saved_state& saved, particle_info& particle,
                                         float ratio) const {
    // Written as negated comparisons so that a NaN ratio also returns here. The first test keeps
    // the division by feather below from dividing by 0.
    if (!(feather > 0.0f) || !(ratio > 1.0f - feather))
        return;
    // Beyond the field's edge (ratio above 1, only the Spiral reaches it) the saved state is kept
    // whole; a larger weight would push the particle past its saved state.
    const float b = std::min((ratio - (1.0f - feather)) / feather, 1.0f);
    const float d = 1.0f - b;
    if (position_amount != 0.0f)
        particle.position = saved.position * b + particle.position * d;
    if (size_amount != 1.0f)
        particle.size = saved.size * b + particle.size * d;
    if (blur > 0.0f)
        particle.blur_radius = saved.blur * b + particle.blur_radius * d;
    render::rgba<float>& c = particle.colour;
    if (opacity_amount > 0.0f)
        c.alpha = saved.colour.alpha * b + c.alpha * d;
    c.red = saved.colour.red * b + c.red * d;
    c.green = saved.colour.green * b + c.green * d;
    c.blue = saved.colour.blue * b + c.blue * d;
}

// Weights the movement by the particle's age: with w = 0.25, a move from 0 to 100 ends at 25. Only
// the position is blended; size, colour and blur keep what the field gave them.
void deformer_manipulator::over_life_blend(const render::vec3& saved_position,
                                           particle_info& particle) const {
    const float w = over_life_at(particle);
    particle.position = saved_position * (1.0f - w) + particle.position * w;
}

float deformer_manipulator::over_life_at(const particle_info& particle) const {
    // An age of 2 in a life of 8 samples the curve at 0.25.
    return sample_field_curve(*over_life, particle.age / particle.life);
}

} // namespace particles
