/*
 * Turns node records into ordered lists of manipulators and runs those lists over particles.
 * Building creates a life, a birth and a physics list from the bundle; a sub-step then moves the
 * life and birth lists to a new time between advancing old particles and creating new ones. Birth
 * manipulators change one particle in place, while life and physics manipulators work in turn on a
 * shared working list. List order follows record order, and each manipulator starts from what the
 * one before it left.
 */
#include "simulation/manipulators/make_manipulators.h"

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "simulation/SimInfo.h"
#include "simulation/manipulators/manipulator_kinds.h"

namespace particles {

namespace {
constexpr std::int32_t kMapsFieldType = 11;

template <class T, class... Args> void append(manipulator_list& out, Args&&... args) {
    out.push_back(std::shared_ptr<manipulator>(new T(std::forward<Args>(args)...)));
}
} // namespace

void make_manipulators(manipulator_list& out, const std::vector<SimForceData*>& records,
                       const SimRenderData& render_data, emitter_generator* generator,
                       SimEmitterData* emitter, generation_context* context, float time) {
    out.clear();
    for (SimForceData* record : records) {
        if (record == nullptr || !record->active)
            continue;
        switch (record->subKind) {
        case kSubKindForces:
            // One Forces record yields four manipulators, so two active ones yield eight. Gravity
            // and spin both draw from the particle's random stream, so changing their order
            // changes the numbers each receives.
            append<gravity_manipulator>(out, record, render_data, time);
            append<wind_manipulator>(out, record, render_data, time);
            append<air_density_manipulator>(out, record, render_data, time);
            append<spin_manipulator>(out, record, render_data, time);
            break;
        case kSubKindFields:
            // The maps class derives from the deformer, so this type must be picked out first;
            // otherwise the plain deformer would be built for it.
            if (record->typeValue == kMapsFieldType)
                append<maps_deform_manipulator>(out, record, render_data, generator, time);
            else
                append<deformer_manipulator>(out, record, render_data, generator, time);
            break;
        case kSubKindReplicator:
            append<replicate_emitter_manipulator>(out, record, render_data, emitter, generator, context,
                                                  time);
            break;
        case kSubKindTransform:
            append<transform_manipulator>(out, record, render_data, time);
            break;
        case kSubKindTurbulence:
            append<turbulence_manipulator>(out, record, time);
            break;
        case kSubKindMotion:
            append<motion_manipulator>(out, record, render_data, emitter, context, time);
            break;
        default:
            break;
        }
    }
}

void make_physics_manipulators(manipulator_list& out, const std::vector<SimForceData*>& records,
                               const SimRenderData& render_data, float time) {
    out.clear();
    for (SimForceData* record : records) {
        if (record == nullptr || !record->active || record->subKind != kSubKindPhysicsForces)
            continue;
        switch (record->typeValue) {
        case 1:
            append<physics_directional_force_manipulator>(out, record, render_data, time);
            break;
        case 2:
            append<physics_sphere_manipulator>(out, record, render_data, time);
            break;
        case 3:
            // Noise type 1 selects the turbulence force; every other value selects curl.
            if (record_noise_type(record) == 1)
                append<physics_turb_manipulator>(out, record, render_data, time);
            else
                append<phys_curl_manipulator>(out, record, render_data, time);
            break;
        case 4:
            append<physics_path_manipulator>(out, record, render_data, time);
            break;
        default:
            break;
        }
    }
}

// Replaces all three lists, with parameters read at the same time. Manipulators keep their record
// pointer, and gravity and wind read it again in set_step_time, so the records must outlive the
// lists until the next build.
void manipulator_lists::build(const SimBundle& bundle, const SimRenderData& render_data,
                              emitter_generator* generator, generation_context* context, float time) {
    make_manipulators(life, bundle.manipulators, render_data, generator, bundle.emitter, context, time);
    make_manipulators(birth, bundle.emitter_manipulators, render_data, generator, bundle.emitter, context,
                      time);
    make_physics_manipulators(physics, bundle.physics_forces, render_data, time);
}

// Order matters: advance runs with the parameters of the previous step time, or of the build time
// on the first sub-step, and births run with those of t1. Either callback may be empty. The
// physics list takes no part in these calls.
void manipulator_lists::run_sub_step(float t1, const std::function<void()>& advance,
                                     const std::function<void()>& births) {
    const auto begin_all = [this] {
        for (const manipulator_list* list : {&life, &birth})
            for (std::shared_ptr<manipulator> m : *list)
                m->begin_step();
    };
    begin_all();
    if (advance)
        advance();
    for (const manipulator_list* list : {&life, &birth})
        for (std::shared_ptr<manipulator> m : *list)
            m->set_step_time(t1);
    if (births)
        births();
    // Repeated after the births, so each life and birth manipulator gets two begin_step calls per
    // sub-step, even when no callback is given.
    begin_all();
}

void manipulator_lists::apply_birth(particle_info& particle) {
    for (std::shared_ptr<manipulator> m : birth)
        m->apply(particle);
}

void manipulator_lists::apply_life(particle_info& particle, bool physics_birth, bool collect_physics,
                                   std::vector<particle_info>& working) {
    // Both values are stored before the copy below, so the working entry carries the state from
    // before any life manipulator ran. The caller's particle changes only in these two fields; the
    // results are in working. Since working is cleared before the copy, particle must not be one
    // of its elements.
    particle.previous_position = particle.position;
    particle.base_size = particle.size;
    working.clear();
    working.push_back(particle);
    // The two flags are independent. With physics_birth set and collect_physics clear, working
    // ends up holding just the unmodified copy. When both lists run, physics acts on the output of
    // life, including entries added there.
    if (!physics_birth)
        for (std::shared_ptr<manipulator> m : life)
            m->apply_all(working);
    if (collect_physics)
        for (std::shared_ptr<manipulator> m : physics)
            m->apply_all(working);
}

void manipulator_lists::apply_emitter_display(const SimRenderData& render_data,
                                              std::vector<particle_info>& display,
                                              const render::matrix& camera) {
    if (!render_data.draw_helpers)
        return;
    // Guides come from the life list alone; birth and physics manipulators are not asked for any.
    for (std::shared_ptr<manipulator> m : life)
        m->apply_emitter_display(display, camera, render_data.size_scale());
}

} // namespace particles
