// The set-up of a bundle run: the generator's constructor (run-constant emitter values and the
// emission point set of its kind) and the context's particle look (SetupEmitterGeneration).

#include <algorithm>
#include <cmath>
#include <limits>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/layer_selection.h"

namespace {

// Shared by the sphere grid: a half turn spreads the rings in latitude and a full turn spreads the
// points around each ring.
constexpr double kPi = 3.14159265358979323846;

// A parameter value truncated toward zero, saturated to the int range; NaN gives 0.
std::int32_t truncated(float value) {
    // NaN is the only value that differs from itself. It has to be caught here, because it would
    // pass both range tests below and reach a cast whose result is undefined.
    if (!(value == value))
        return 0;
    // The literal rounds to 2147483648 as a float, so the largest value let through is 2147483520,
    // which fits. Casting anything beyond the int range would be undefined behaviour. Inside it
    // the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (value >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// A grid count: floor(value), at least 1.
std::int32_t grid_count(float value) {
    // Written as a negated comparison so that NaN also ends up as 1, along with zero and negative
    // values. A value of 3.7 passes and gives 3.
    if (!(value > 1.0f))
        return 1;
    const std::int32_t n = truncated(std::floor(value));
    return n > 1 ? n : 1;
}

// Maps an axis choice to a unit vector pointing along the negative axis: 1 is -X, 3 is -Z, and 2
// or any unexpected value falls back to -Y. The generator and the context both use it, so their up
// vectors agree for the same choice.
render::vec3 up_axis(std::int32_t choice) {
    switch (choice) {
    case 1:
        return {-1.0f, 0.0f, 0.0f};
    case 3:
        return {0.0f, 0.0f, -1.0f};
    default:
        return {0.0f, -1.0f, 0.0f};
    }
}

// Name filters are read at time 0 wherever they are used here, so a selection does not depend on
// the target time of the run.
std::string text_at_zero(SimParamTextBox& text) {
    return text.GetTextValue(0.0f);
}

// Stands in for a null light list. It has static lifetime, so a reference bound to it stays valid
// after the statement that chose it.
const std::vector<Quorvale_Light> kNoLights;

} // namespace

// ---- Generator ----

emitter_generator::emitter_generator(SimEmitterData* emitter_, const std::vector<Quorvale_Light>* lights_,
                                     SimRenderData* render_, SimParticleData* particle_, float time)
    : emitter(emitter_), particle(particle_), lights(lights_), render(render_) {
    // The cache must exist before the pointers below are taken, since they point into it rather
    // than holding values. They stay usable only as long as the emitter keeps this same
    // cachedParams object.
    if (emitter != nullptr && !emitter->cachedParams)
        cache_emitter_params(emitter);
    emitter_cached_params* cache = emitter != nullptr ? emitter->cachedParams.get() : nullptr;
    if (cache != nullptr)
        inherited_colour = &cache->color_over_life;

    if (emitter != nullptr) {
        // Both choices are read at time 0 and hold for the whole run; the switch at the end of the
        // constructor and the random point flag depend on them.
        kind = SimParamPopupAt(emitter->emitterType, 0.0f);
        emitting = SimParamPopupAt(emitter->emittingType, 0.0f);
    }
    target_time = time;
    if (cache != nullptr)
        speed_over_life = &cache->speed_over_life;
    if (render != nullptr && emitter != nullptr)
        paths = std::make_unique<particles::Quorvale_host_path_object>(render->key_info, emitter->layerID);
    if (cache != nullptr)
        move_with_emitter = &cache->move_with_emitter;
    cancelled = 0;
    skip = 0;
    random_point = 0;

    if (render != nullptr && render->key_info.in_data != nullptr) {
        // The host gives each factor as a fraction, so half resolution arrives as 1/2 and becomes
        // 0.5. Testing the denominator also avoids a division by zero; when either part is 0 the
        // member keeps its initial value.
        const PF_InData& in = *render->key_info.in_data;
        // A factor the host leaves unset counts as full size.
        if (in.downsample_x.num != 0 && in.downsample_x.den != 0)
            downsample_x = static_cast<float>(in.downsample_x.num) / static_cast<float>(in.downsample_x.den);
        if (in.downsample_y.num != 0 && in.downsample_y.den != 0)
            downsample_y = static_cast<float>(in.downsample_y.num) / static_cast<float>(in.downsample_y.den);
    }

    if (particle != nullptr)
        up = up_axis(SimParamPopupAt(particle->upVector, time));
    if (emitting == kEmittingRandomize)
        random_point = 1;

    // Everything below reads emitter parameters. Without an emitter the remaining members keep
    // their initial values and no point set is built.
    if (emitter == nullptr)
        return;
    SimEmitterData& e = *emitter;

    origin_sample = SimParamPopupAt(e.originTimeSample, 0.0f);
    if (origin_sample == kOriginX10 && render != nullptr) {
        // Ten origin samples per frame: 25 frames per second gives 250 samples per second.
        const std::int32_t rate = truncated(render->frame_rate * 10.0f);
        if (kind != kEmitterLight) {
            origin_samples_per_second = rate;
            // Without a frame rate a re-cache would hold one sample and freeze an animated origin.
            if (rate > 0)
                SimParamPos3D{e.originXY, e.originZ}.ReCacheValues(0.0f, time, static_cast<float>(rate));
        } else if (!e.lightMatrices.empty()) {
            // A light emitter takes only the sample rate and does not re-cache the origin
            // parameters. Without light matrices the rate stays at its initial value.
            origin_samples_per_second = rate;
        }
    }

    // Percentages become fractions, so 50 is stored as 0.5. The motion share is the one value read
    // at the target time; the others are fixed at time 0.
    if (e.auxiliary) {
        emit_chance = SimParamNumberAt(e.secondaryPercent, 0.0f) / 100.0f;
        emit_life_start = SimParamNumberAt(e.secondaryStartTime, 0.0f) / 100.0f;
        emit_life_end = SimParamNumberAt(e.secondaryEndTime, 0.0f) / 100.0f;
        inherited_size = SimParamNumberAt(e.sizeFromMain, 0.0f) / 100.0f;
        inherited_life = SimParamNumberAt(e.lifeFromMain, 0.0f) / 100.0f;
        inherited_velocity = SimParamNumberAt(e.motionFromMain, time) / 100.0f;
    }

    // Each kind prepares only what its own points need. The layer and ring cases leave count
    // alone, while the grid, light, spline and layer path cases derive it from parameters or from
    // the selected lights. Setup functions receive the half-built generator, so the members they
    // read, such as target_time and lights, must be assigned before this switch.
    switch (kind) {
    case kEmitterLayer:
        layer_use = SimParamPopupAt(e.layerUse, 0.0f);
        break;
    case kEmitterTextMask:
        setup_path_emitter(*this);
        break;
    case kEmitterGrid:
        setup_grid_emitter(*this);
        break;
    case kEmitterLight:
        setup_light_emitter(*this);
        break;
    case kEmitterRing: {
        SimParamPos3D origin{e.originXY, e.originZ};
        // Without a sample rate of its own a re-cache would hold one sample and freeze an animated
        // origin; the origin is then read live.
        if (render != nullptr && e.originXY != nullptr && e.originXY->cache.rate > 0.0f)
            origin.ReCacheValues(0.0f, render->comp_duration, e.originXY->cache.rate);
        // Asked for after the optional re-cache, so that the answer reflects the values the run
        // will use.
        origin_first_change = origin.GetFirstChangeValue();
        break;
    }
    case kEmitterObject:
        setup_model_emitter(*this);
        break;
    case kEmitterSpline:
        setup_spline_emitter(*this);
        break;
    case kEmitterLayerPath: {
        // A negative sample count gives no points, as 0 does.
        const std::int32_t samples = truncated(SimParamNumberAt(e.shapeSamples, 0.0f));
        // Unlike the spline emitter, which keeps at least one point, this kind can end up with
        // none.
        count = samples > 0 ? samples : 0;
        break;
    }
    default:
        break;
    }
}

// Turns the three cell parameters into whole counts of at least 1 and derives the number of
// emission points from the grid type. For types other than 1 and 2 the grid sizes are stored but
// count is not touched.
void setup_grid_emitter(emitter_generator& generator) {
    SimEmitterData* e = generator.emitter;
    if (e == nullptr)
        return;
    const render::vec3 cells = SimParamGen3D{e->gridX, e->gridY, e->gridZ}.GetValueAtTime(0.0f);
    const std::int32_t nx = grid_count(cells.x);
    const std::int32_t ny = grid_count(cells.y);
    const std::int32_t nz = grid_count(cells.z);
    generator.grid_x = static_cast<float>(nx);
    generator.grid_y = static_cast<float>(ny);
    generator.grid_z = static_cast<float>(nz);
    generator.grid_type = SimParamPopupAt(e->gridType, 0.0f);
    if (generator.grid_type == 2) {
        // The x count divides the half turn between the poles and the y count divides the full
        // turn around the axis; z plays no part. The floor of 0.001 radians bounds the number of
        // points for very large counts and keeps the angles advancing.
        const double latitude = std::max(kPi / std::floor(static_cast<double>(generator.grid_x)), 0.001);
        const double longitude =
            std::max(2.0 * kPi / std::floor(static_cast<double>(generator.grid_y)), 0.001);
        generator.sphere_grid.clear();
        make_sphere_grid_points(generator, generator.sphere_grid, static_cast<float>(latitude),
                                static_cast<float>(longitude));
        generator.count = static_cast<std::int32_t>(
            std::min<std::size_t>(generator.sphere_grid.size(), std::numeric_limits<std::int32_t>::max()));
    } else if (generator.grid_type == 1) {
        // The product is formed in float and then saturated, so a huge grid gives the largest int
        // instead of overflowing. A 10 by 10 by 10 grid gives 1000.
        const std::int32_t cells_total = truncated(generator.grid_x * generator.grid_y * generator.grid_z);
        generator.count = cells_total > 1 ? cells_total : 1;
    }
}

// Appends the points of a unit sphere: the -Z pole, rings of rising latitude, then the +Z pole.
// The caller clears the vector first. With x = 4 and y = 8 both steps are pi/4, giving rings at
// -pi/4, 0 and pi/4 with 8 points each, so 26 points with the poles. With x = 1 there is no ring
// and just the poles remain.
void make_sphere_grid_points(emitter_generator&, std::vector<render::vec3>& points, float latitude_step,
                             float longitude_step) {
    constexpr float kHalfPi = static_cast<float>(kPi / 2.0);
    constexpr float kTwoPi = static_cast<float>(2.0 * kPi);
    // This first push also guarantees that points.back() is valid inside the loops.
    points.push_back({-4.371139e-8f, -0.0f, -1.0f});
    // Steps too small to advance the angles would never end the walk.
    if (latitude_step > 0.0f && longitude_step > 0.0f) {
        // The walk stops one step before the pole, and the longitude one step before the full
        // turn, because those positions are already covered by the pole point and by angle 0. The
        // small margin keeps the last ring or point when repeated float additions overshoot
        // slightly.
        const float last_latitude = kHalfPi - latitude_step + 0.0001f;
        const float last_longitude = kTwoPi - longitude_step + 0.0001f;
        for (float t = latitude_step - kHalfPi; t <= last_latitude; t += latitude_step) {
            const double ct = std::cos(static_cast<double>(t));
            const double st = std::sin(static_cast<double>(t));
            for (float p = 0.0f; p <= last_longitude; p += longitude_step) {
                const render::vec3 point{static_cast<float>(std::cos(static_cast<double>(p)) * ct),
                                         static_cast<float>(std::sin(static_cast<double>(p)) * ct),
                                         static_cast<float>(st)};
                // Compared with the preceding point only, and exactly, so consecutive repeats are
                // dropped but near neighbours stay. The reference must not be used after the
                // push_back, which may move the storage.
                const render::vec3& last = points.back();
                if (point.x == last.x && point.y == last.y && point.z == last.z)
                    continue;
                points.push_back(point);
            }
        }
    }
    points.push_back({-4.371139e-8f, -0.0f, 1.0f});
}

// The position buffers hold one entry per light matrix, whereas count follows the selection: with
// 5 matrices and lights 1 and 4 selected, the buffers have 5 entries and count is 2. Without
// matrices the emitter has a single point and no selection is made.
void setup_light_emitter(emitter_generator& generator) {
    generator.count = 1;
    if (generator.emitter == nullptr || generator.emitter->lightMatrices.empty())
        return;
    const std::size_t n = generator.emitter->lightMatrices.size();
    generator.light_positions_t1.resize(n);
    generator.light_positions_t0.resize(n);
    generator.light_positions_next.resize(n);
    select_emitter_lights(generator, generator.lights);
    const std::int32_t selected = static_cast<std::int32_t>(generator.light_indices.size());
    generator.count = selected > 1 ? selected : 1;
}

// Records the selection in two forms that must stay in step: one bit per light in list order, and
// the indices of the selected lights. Both are cleared first, so the function can be called again.
// The light and the spline set-up share it.
void select_emitter_lights(emitter_generator& generator, const std::vector<Quorvale_Light>* lights) {
    const std::string filter =
        generator.emitter != nullptr ? text_at_zero(generator.emitter->originNameFilter) : std::string();
    generator.light_indices.clear();
    generator.selected_lights.bits.clear();
    const std::vector<Quorvale_Light>& list = lights != nullptr ? *lights : kNoLights;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // sizeof passes the capacity of the name field, which is right only while name is an array
        // and not a pointer.
        const bool selected = emitter_name_selected(filter, list[i].name, sizeof list[i].name);
        generator.selected_lights.bits.push_back(selected ? 1 : 0);
        if (selected)
            generator.light_indices.push_back(static_cast<std::int32_t>(i));
    }
    if (generator.light_indices.empty()) {
        // Nothing selected: the first light is used.
        generator.selected_lights.bits.push_back(0);
        generator.selected_lights.bits[0] = 1;
        generator.light_indices.push_back(0);
    }
}

// Reads the path parameters at the target time but the sample count at time 0, so the number of
// points does not change over the run. The count has to be settled before resampling, which takes
// it as an argument.
void setup_spline_emitter(emitter_generator& generator) {
    SimEmitterData* e = generator.emitter;
    if (e == nullptr)
        return;
    const float time = static_cast<float>(generator.target_time);
    generator.path_offset = SimParamNumberAt(e->layerPathEmittingOffset, time);
    generator.trim_far = SimParamNumberAt(e->layerPathTrim, time) / 100.0f;
    generator.trim_start = SimParamNumberAt(e->layerPathTrimEnd, time) / 100.0f;
    generator.path_speed = SimParamNumberAt(e->pathSpeed, time);
    generator.path_speed_random = SimParamNumberAt(e->pathSpeedRandom, time) / 100.0f;

    const std::int32_t samples = truncated(SimParamNumberAt(e->shapeSamples, 0.0f));
    generator.count = samples > 1 ? samples : 1;

    particles::spline_record& spline = generator.spline;
    if (!e->lightMatrices.empty()) {
        select_emitter_lights(generator, generator.lights);
        // Starting from a default selection keeps earlier results out of the new one. The record
        // carries its own selection besides the generator's, made from the same lights and the
        // same name filter.
        spline.selection = particles::layer_selection{};
        particles::select_layers_by_name(spline.selection,
                                         generator.lights != nullptr ? *generator.lights : kNoLights,
                                         text_at_zero(e->originNameFilter));
    }

    spline.emitter = e;
    particles::resample_spline(spline, time, generator.count);
    // Taken straight after the resampling, so these are the points for the target time.
    generator.spline_points_target = spline.resampled;
}

// ---- Context ----

void SetupEmitterGeneration(generation_context& context, SimParticleData* particle, SimRenderData* render,
                            SimEmitterData* emitter, const std::vector<Quorvale_Light>* lights,
                            emitter_generator* generator, double target_time, SimBundle* bundle) {
    // These assignments come first because the helpers called further down read the particle,
    // render and shape from the context instead of receiving them all as arguments.
    context.particle = particle;
    context.generator = generator;
    context.signed_min = -1.0f;
    context.signed_max = 1.0f;
    context.unit_min = 0.0f;
    context.unit_max = 1.0f;

    context.shape = particle != nullptr ? SimParamPopupAt(particle->particleType, 0.0f) : 0;
    context.emitter_kind = emitter != nullptr ? SimParamPopupAt(emitter->emitterType, 0.0f) : 0;

    // Filled on first use, like the emitter's cache in the generator. The context then holds
    // pointers into it, so the cache must outlive their use; without a particle the pointers are
    // left as they were.
    if (particle != nullptr && !particle->cachedParams)
        cache_particle_params(particle);
    if (particle_cached_params* cache = particle != nullptr ? particle->cachedParams.get() : nullptr) {
        context.size_over_life = &cache->size_over_life;
        context.opacity_over_life = &cache->opacity_over_life;
        context.colour_gradient = &cache->color_gradient;
        context.size_over_path = &cache->path_size;
        context.opacity_over_path = &cache->path_opacity;
        context.colour_over_path = &cache->path_color;
        context.colour_mix = &cache->color_mix_path_life;
        context.rotation_over_life = &cache->rotation_over_life;
    }
    const float time = static_cast<float>(target_time);
    context.target_time = time;

    // Emptied so that a reused context carries nothing over. This matters most for shadow_lights,
    // because select_shadow_lights appends without clearing.
    context.source_colours.clear();
    context.shadow_lights.bits.clear();
    context.records_a.clear();
    context.records_b.clear();
    context.layer_frame = TextureCacheData{};
    context.layer_frame_present = 0;
    context.render = render;
    context.emitter = emitter;
    context.bundle = bundle;

    // Without a particle the context still has its links and cleared lists, but none of the look
    // values below are written.
    if (particle == nullptr)
        return;
    SimParticleData& p = *particle;

    context.feather = SimParamNumberAt(p.feather, time) / 100.0f;
    context.orient_type = SimParamPopupAt(p.orientationType, time);
    // The target search runs only for the two orientation types that aim at something, 3 for a
    // light and 4 for a layer. It relies on context.render having been set above.
    if (context.orient_type == 3)
        find_orient_light(context);
    else if (context.orient_type == 4)
        find_orient_layer(context);

    context.transfer_mode = SimParamPopupAt(p.transferMode, time);
    context.colour_mode = SimParamPopupAt(p.useColourGradient, time);
    context.spline_offset = SimParamNumberAt(p.splineOffset, time);
    context.preserve_transparency = SimParamCheckboxAt(p.preserveOpacity, time) ? 1 : 0;
    context.shadows_on = SimParamCheckboxAt(p.shadowOn, time) ? 1 : 0;
    context.ignore_perspective = SimParamCheckboxAt(p.ignorePerspective, time) ? 1 : 0;
    context.rotation_2d = SimParamCheckboxAt(p.rotation2D, time) ? 1 : 0;
    context.anchor_x = SimParamNumberAt(p.quadAnchorX, time) / 100.0f;
    context.anchor_y = SimParamNumberAt(p.quadAnchorY, time) / 100.0f;
    context.up = up_axis(SimParamPopupAt(p.upVector, time));

    // These two are read at time 0, unlike the look values around them, so they stay the same
    // whatever the target time.
    context.seed_shift = truncated(SimParamNumberAt(p.seedShift, 0.0f));
    context.birth_chance = SimParamNumberAt(p.birthChance, 0.0f) / 100.0f;

    // With shadows off the detail fields keep their previous values and the light selection stays
    // empty, so shadows_on has to be tested before any of them is used.
    if (context.shadows_on) {
        context.shadow_blur = SimParamNumberAt(p.shadowBlur, time) / 100.0f;
        context.shadow_distance = SimParamNumberAt(p.shadowDistance, time);
        context.shadow_size = SimParamNumberAt(p.shadowSize, time) / 100.0f;
        context.shadow_opacity = SimParamNumberAt(p.shadowOpacity, time) / 100.0f;
        context.shadow_front_opacity = SimParamNumberAt(p.shadowFrontOpacity, time) / 100.0f;
        context.shadow_colour = SimParamARGB{p.shadowColour}.GetValueAtTime(time);
        context.shadows_only = SimParamCheckboxAt(p.shadowOnly, time) ? 1 : 0;
        select_shadow_lights(context, lights);
    }

    if (render != nullptr) {
        context.frame_rate = render->frame_rate;
        context.sim_time = render->sim_time;
    }

    // Depends on context.shape, read at the top of this function.
    setup_particle_texture(context, particle);

    context.motion_blur = render != nullptr ? render->motion_blur_on : 0;
    context.records_a.clear();

    if (context.shape == kShapeCloud) {
        context.cloud_circles = truncated(SimParamNumberAt(p.cloudCircleCount, time));
        context.cloud_aspect = SimParamNumberAt(p.cloudSizeX, time) / 100.0f;
        context.cloud_density = SimParamNumberAt(p.cloudSizeY, time) / 100.0f;
    }

    context.last_step = 0;
    context.collect_physics = 0;
    context.physics_on = 0;
}

namespace {

// The index of the first entry of `list` whose name the particle's orientation text selects; 0 when
// none does (or when the text selects everything).
template <class Entry>
std::int32_t find_orient_target(generation_context& context, const std::vector<Entry>& list) {
    if (context.particle == nullptr)
        return 0;
    // The filter text is fetched once before the loop. The first match ends the search, so with
    // several matching names the lowest index wins.
    const std::string filter = text_at_zero(context.particle->orientationNameFilter);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (emitter_name_selected(filter, list[i].name, sizeof list[i].name))
            return static_cast<std::int32_t>(i);
    return 0;
}

} // namespace

void find_orient_light(generation_context& context) {
    // Index 0 is also the answer without a render record, so a result of 0 does not prove that a
    // light exists or matched.
    context.orient_target = 0;
    if (context.render != nullptr)
        context.orient_target = find_orient_target(context, context.render->lights);
}

void find_orient_layer(generation_context& context) {
    context.orient_target = 0;
    if (context.render != nullptr)
        context.orient_target = find_orient_target(context, context.render->layers);
}

// Appends one bit per light in list order, so bit i belongs to light i. Unlike
// select_emitter_lights there is no fallback: if no name matches, all bits are 0. A null list adds
// nothing.
void select_shadow_lights(generation_context& context, const std::vector<Quorvale_Light>* lights) {
    if (lights == nullptr)
        return;
    const std::string filter =
        context.particle != nullptr ? text_at_zero(context.particle->shadowNameFilter) : std::string();
    for (const Quorvale_Light& light : *lights)
        context.shadow_lights.bits.push_back(
            emitter_name_selected(filter, light.name, sizeof light.name) ? 1 : 0);
}

// Chooses shape_kind from the particle shape: 0 for circle, cloud and unknown shapes, 3 for
// rectangle, face and model, and 1 or 2 for textures. Shapes other than the texture return early
// and leave the texture fields untouched.
void setup_particle_texture(generation_context& context, SimParticleData* particle) {
    switch (context.shape) {
    case kShapeCircle:
    case kShapeCloud:
        context.shape_kind = 0;
        return;
    case kShapeRectangle:
    case kShapeFace:
    case kShapeModel:
        context.shape_kind = 3;
        return;
    case kShapeTexture:
        break;
    default:
        context.shape_kind = 0;
        return;
    }
    if (particle == nullptr) {
        context.shape_kind = 3;
        context.texture_ratio = 0;
        return;
    }
    bool fallback = false;
    context.single_layer_texture = particle->textureLayerSet.empty() ? 1 : 0;
    // A texture layer set takes precedence over the single layer indices, counts as one frame and
    // cannot trigger the fallback.
    if (!particle->textureLayerSet.empty()) {
        context.texture_frames = 1;
        context.texture_time_mode = SimParamPopupAt(particle->textureLayerTime, 0.0f);
        context.texture_colour_use = SimParamPopupAt(particle->textureColourUse, 0.0f);
        context.shape_kind = 1;
    } else {
        setup_texture_layers(context, particle, fallback);
    }
    context.texture_ratio = SimParamCheckboxAt(particle->sizeRatioFromTexture, 0.0f) ? 1 : 0;
    // Applied last because setup_texture_layers may already have set kind 1 or 2, and the ratio
    // was just read from the parameter. Without usable frames the particle is treated like a
    // rectangle and the texture ratio is switched off.
    if (fallback) {
        context.shape_kind = 3;
        context.texture_ratio = 0;
    }
}

// Uses just the first entry of each index and frame count list. fallback is only ever raised here,
// never lowered, so the caller must pass it in as false.
void setup_texture_layers(generation_context& context, SimParticleData* particle, bool& fallback) {
    if (particle == nullptr) {
        fallback = true;
        return;
    }
    if (particle->textureIndices.empty()) {
        fallback = true;
    } else {
        context.texture_frames = particle->textureFrameCounts.empty() ? 0 : particle->textureFrameCounts[0];
        context.texture_layer = particle->textureIndices[0];
        context.texture_time_mode = SimParamPopupAt(particle->textureLayerTime, 0.0f);
        context.texture_colour_use = SimParamPopupAt(particle->textureColourUse, 0.0f);
        context.shape_kind = 1;
        // An empty count list was turned into 0 above, so a missing count and a count of zero both
        // lead to the fallback.
        if (context.texture_frames == 0)
            fallback = true;
    }
    // A dark side raises the kind from 1 to 2 but does not cancel an earlier fallback: with no
    // main texture the caller still ends at kind 3.
    if (!particle->darkSideTextureIndices.empty()) {
        context.shape_kind = 2;
        context.dark_side_layer = particle->darkSideTextureIndices[0];
        context.dark_side_frames =
            particle->darkSideFrameCounts.empty() ? 0 : particle->darkSideFrameCounts[0];
        if (context.dark_side_frames == 0)
            fallback = true;
    }
}
