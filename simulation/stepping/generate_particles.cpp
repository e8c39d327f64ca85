#include "simulation/stepping/generate_particles.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/memory/huge_pages.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "nodes/records/SimPhysicsParamsData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/birth_finish.h"
#include "simulation/emission/birth_lighting.h"
#include "simulation/emission/birth_motion.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/quad_corners.h"
#include "simulation/emission/spawn.h"
#include "simulation/emission/sub_step_guard.h"
#include "simulation/manipulators/bundle_lights.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/maths/utilities.h"
#include "simulation/stepping/display_particles.h"
#include "simulation/stepping/host_checks.h"
#include "simulation/stepping/physics_results.h"
#include "simulation/stepping/sequence_cache.h"
#include "simulation/stepping/split_generation.h"
#include "simulation/stepping/stepping_rules.h"
#include "simulation/stepping/worker_count.h"

namespace {

constexpr float kDeadLimit = 1e-7f;
// The most particle records a run reserves up front.
constexpr double kMaxReservedRecords = 10'000'000.0;
// A part of a split run hands on its count of particles after this many.
constexpr std::size_t kPartCountInterval = 1024;

std::atomic<std::size_t> g_split_minimum{10000};

// Whether every parameter of the controls that `any` belongs to answers reads at the times without
// the host and without writing (SimParamReadsWithoutHost), so that parts may read them side by side.
bool fixed_controls(const ExternalParam* any, const std::vector<float>& times) {
    if (any == nullptr || any->owner == nullptr)
        return false;
    const ExternalControls& controls = *any->owner;
    for (std::size_t i = 0; i < controls.ParamCount(); ++i)
        if (!SimParamReadsWithoutHost(controls.Param(i), times))
            return false;
    return true;
}

// Whether every parameter of the controls that `any` belongs to holds one value over time: only
// then does the carried births' key, which takes each parameter's value, cover what they read.
bool constant_controls(const ExternalParam* any) {
    if (any == nullptr || any->owner == nullptr)
        return false;
    const ExternalControls& controls = *any->owner;
    for (std::size_t i = 0; i < controls.ParamCount(); ++i)
        if (SimParamAnimated(controls.Param(i)))
            return false;
    return true;
}

// The values reads of a fixed parameter give, into a key.
void hash_param(particles::key_hash& h, const ExternalParam* param) {
    if (param == nullptr) {
        h.add(std::int32_t{-1});
        return;
    }
    h.add(param->Kind());
    h.add(param->unsupported);
    h.add(param->cache.varies);
    h.add(param->Checkbox());
    h.add(param->Number());
    h.add(param->Popup());
    h.add(param->LayerID());
    h.bytes(param->Point(), 3 * sizeof(float));
    h.bytes(param->Colour(), 4 * sizeof(float));
    h.bytes(param->Matrix(), 16 * sizeof(double));
    h.add(param->ArbLength());
    if (param->ArbData() != nullptr)
        h.bytes(param->ArbData(), param->ArbLength());
}

// Every parameter of the controls that `any` belongs to, into a key.
void hash_controls(particles::key_hash& h, const ExternalParam* any) {
    if (any == nullptr || any->owner == nullptr) {
        h.add(std::int32_t{-2});
        return;
    }
    const ExternalControls& controls = *any->owner;
    h.add(controls.ParamCount());
    for (std::size_t i = 0; i < controls.ParamCount(); ++i)
        hash_param(h, controls.Param(i));
}

// The most sub-steps a run carries births for.
constexpr std::size_t kMaxCarriedSteps = std::size_t(1) << 20;

// The camera of the render data's first matrix (the frame time's), transposed into 16 floats.
void first_camera_transposed(const SimRenderData& render, float (&out)[16]) {
    const A_Matrix4& m =
        render.camera_matrices.empty() ? render.camera_matrix : render.camera_matrices.front();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = static_cast<float>(m.mat[c][r]);
}

// The time of the frame after the render's, seconds; 0 when not positive or without host data.
double next_frame_time(const SimRenderData& render) {
    const PF_InData* in = render.key_info.in_data;
    if (in == nullptr || in->time_scale == 0)
        return 0.0;
    const double t =
        (static_cast<double>(render.current_time) + static_cast<double>(render.local_time_step)) /
        static_cast<double>(in->time_scale);
    return t > 0.0 ? t : 0.0;
}

// One run of a bundle: what the set-up builds, the clock and the random state, and the steps.
class bundle_run {
public:
    bundle_run(double time, const render::matrix& camera, std::vector<particle_info>& out, SimBundle& bundle,
               bool nested, SimRenderData& render, particles::genrate_thread_data& thread)
        : time_(time), camera_(camera), list_(&out), bundle_(bundle), nested_(nested), render_(render),
          thread_(thread), saved_results_(thread.results) {}

    bundle_run(const bundle_run&) = delete;
    bundle_run& operator=(const bundle_run&) = delete;

    ~bundle_run() { clean_up(); }

    void run() {
        set_up();
        if (!nested_)
            reserve_expected_births();
        run_steps();
        finish();
    }

    void run_steps() {
        for (std::int64_t i = 0; particles::runs_sub_step(time_, clock_.dt, i); ++i) {
            if (thread_.abort)
                break;
            sub_step(i);
        }
    }

    // The emitter's display particles, after the births. A nested run's list is the source of an
    // auxiliary emitter, in world space: screen-space helper marks in it would become emission points
    // and change what the auxiliary emitter makes, so only a top-level run adds them.
    void finish() {
        if (render_.draw_helpers && !nested_)
            add_display_particles();
    }

    // Whether parts may generate this run's births side by side and give a serial run's list: a
    // run of its own (not nested, no physics, no auxiliary emitter) whose births each depend only on
    // the sub-step's state and their own random state, whose steps call no host, and whose every
    // parameter answers the parts' reads without the host and without writing (one value over time,
    // a sampled track, or a live track read ahead here, on the calling thread, at every time the
    // parts read). Only Forces manipulators, which keep nothing from one particle to the next, are
    // allowed.
    bool splittable() {
        if (!splittable_)
            splittable_ = decide_splittable();
        return *splittable_;
    }

    // Reads ahead the live tracks the parts would read: made once a run, by splittable().
    bool decide_splittable() const {
        if (nested_ || thread_.collect_physics || is_bundle_physical(bundle_) || bundle_.emitter->auxiliary)
            return false;
        switch (generator_->kind) {
        case kEmitterPoint:
        case kEmitterBox:
        case kEmitterSphere:
        case kEmitterGrid:
            break;
        default:
            return false;
        }
        if (generator_->origin_sample != kOriginNormal)
            return false;
        // One record per birth: a host stop at a count then never falls inside a birth's records
        // (a cloud's circles, shadow copies), as it never does in a serial run.
        if (context_->shape != kShapeCircle && context_->shape != kShapeRectangle)
            return false;
        if (context_->shadows_on)
            return false;
        if (render_.shading && lights_)
            return false;

        // The times the parts read parameters at: every sub-step's t0 and t1 in single precision as
        // the sub-step takes them, the emitter origin's next position (2 t1 - t0), and 0 (graphs and
        // other values read once).
        std::vector<float> times{0.0f};
        for (std::int64_t i = 0; particles::runs_sub_step(time_, clock_.dt, i); ++i) {
            const float t0 = static_cast<float>(static_cast<double>(i) * clock_.dt);
            const float t1 = static_cast<float>(static_cast<double>(i + 1) * clock_.dt);
            times.insert(times.end(), {t0, t1, 2.0f * t1 - t0});
        }
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());

        if (!fixed_controls(bundle_.emitter->emitterType, times) ||
            !fixed_controls(bundle_.particle->particleType, times))
            return false;
        const SimEmitterData& e = *bundle_.emitter;
        const SimParticleData& p = *bundle_.particle;
        for (ExternalParam* param : {e.emittingType,
                                     e.originXY,
                                     e.originZ,
                                     e.angleX,
                                     e.angleY,
                                     e.angleZ,
                                     e.sizeX,
                                     e.sizeY,
                                     e.sizeZ,
                                     e.directionCone,
                                     e.velocity,
                                     e.velocityRandom,
                                     e.velocityFromMotion,
                                     e.direction,
                                     e.orientationX,
                                     e.orientationY,
                                     e.orientationZ,
                                     e.gridX,
                                     e.gridY,
                                     e.gridZ,
                                     e.gridShiftX,
                                     e.gridShiftY,
                                     e.gridType,
                                     e.rate,
                                     e.seed,
                                     p.life,
                                     p.lifeRandom,
                                     p.size,
                                     p.sizeY,
                                     p.sizeRandom,
                                     p.opacity,
                                     p.opacityRandom,
                                     p.colour,
                                     p.rotationX,
                                     p.rotationY,
                                     p.rotationZ,
                                     p.rotationRandom,
                                     p.rotationSpeedX,
                                     p.rotationSpeedY,
                                     p.rotationSpeedZ,
                                     p.rotationSpeedRandom,
                                     p.feather,
                                     p.cloudCircleCount,
                                     p.cloudSizeX,
                                     p.cloudSizeY,
                                     p.seedShift,
                                     p.birthChance})
            if (!SimParamReadsWithoutHost(param, times))
                return false;
        for (const std::vector<SimForceData*>* records :
             {&bundle_.manipulators, &bundle_.emitter_manipulators})
            for (const SimForceData* record : *records) {
                if (record == nullptr || !record->active)
                    continue;
                if (record->subKind != particles::kSubKindForces || !fixed_controls(record->gravity, times))
                    return false;
            }
        return true;
    }

    // The particle instances each sub-step of the run makes: the birth clock run without births,
    // each birth event counted with the instances its spawn decision gives. A hint for splitting and
    // reserving only; the sub-steps read everything again.
    std::vector<std::size_t> step_instances() const {
        std::vector<std::size_t> steps;
        particles::birth_clock clock = clock_;
        particles::spawn_inputs spawn = spawn_;
        spawn.count = generator_->count;
        spawn.randomize = generator_->random_point != 0;
        const bool all_points = particles::emits_all_points(
            generator_->kind, generator_->emitting, generator_->path_emit_type, generator_->model_emit_type);
        for (std::int64_t i = 0; particles::runs_sub_step(time_, clock.dt, i); ++i) {
            const step_clock step = read_clock(i);
            clock.t0 = step.t0;
            clock.t1 = step.t1;
            double rate = generator_->evaluate_param(step.at);
            if (all_points)
                rate = generator_->count > 0 ? rate / static_cast<double>(generator_->count) : 0.0;
            std::size_t instances = 0;
            if (step.too_early) {
                particles::run_births(clock, rate, [](std::int64_t, double) { return true; });
            } else {
                // Only "Once" makes the spawn decision depend on the birth; otherwise every birth
                // event of the sub-step gives the same number of instances.
                spawn.sub_step = i;
                const auto event_instances = [&](std::int64_t n) -> std::size_t {
                    spawn.birth_index = n;
                    const particles::spawn_plan plan = particles::plan_birth_event(spawn);
                    if (!plan.emits)
                        return 0;
                    return plan.all_points ? static_cast<std::size_t>(std::max(plan.count, 0))
                           : particles::single_point_index(n, plan.count) >= 0 ? 1u
                                                                               : 0u;
                };
                const std::int64_t first = clock.counter;
                if (spawn.emitting == kEmittingOnce) {
                    particles::run_births(clock, rate, [&](std::int64_t n, double) {
                        instances += event_instances(n);
                        return true;
                    });
                } else {
                    particles::run_births(clock, rate, [](std::int64_t, double) { return true; });
                    if (clock.counter > first)
                        instances = static_cast<std::size_t>(clock.counter - first) * event_instances(first);
                }
            }
            steps.push_back(instances);
        }
        return steps;
    }

    // Reserves the list for the births the clock gives (see reserve_births).
    void reserve_births() { reserve_expected_births(); }

    // Reserves room for `count` more particles, in huge pages where the system has them; a
    // reservation the system refuses leaves the list to grow.
    void reserve(std::size_t count) {
        try {
            list_->reserve(list_->size() + count);
            huge_pages::advise_spare_capacity(*list_);
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
    }

    // A part of a split run (see split_part): the run's share gives the part's stop and takes its
    // count; the part calls no host, the calling thread makes the checks on the share's count.
    void bind(particles::split_share& share) { share_ = &share; }

    bool stopped() const { return thread_.abort || (share_ != nullptr && share_->stopped()); }

    void skip_to(std::int64_t end) {
        births_on_ = false;
        for (; next_step_ < end && !stopped(); ++next_step_)
            sub_step(next_step_);
    }

    void generate_to(std::int64_t end, std::vector<particle_info>& list, std::size_t expected) {
        list_ = &list;
        counted_ = 0;
        reserve(expected);
        births_on_ = true;
        for (; next_step_ < end && !stopped(); ++next_step_)
            sub_step(next_step_);
        hand_on_count();
    }

    void set_up() {
        SimEmitterData* emitter = bundle_.emitter;
        SimParticleData* particle = bundle_.particle;

        // 1. Sub-step rate and the size scale.
        clock_.rate = render_.frame_rate;
        clock_.dt = 1.0 / clock_.rate;
        size_scale_ = render_.size_scale();

        // 2. The bundle seed.
        const float clone_shift = bundle_.data_nodes.empty() || bundle_.data_nodes.back() == nullptr
                                      ? 0.0f
                                      : SimParamNumberAt(bundle_.data_nodes.back()->cloneSeedShift, 0.0f);
        emitter_seed_ = SimParamNumberAt(emitter->seed, 0.0f);
        seed_ =
            particles::bundle_seed(clone_shift, emitter_seed_, SimParamNumberAt(particle->seedShift, 0.0f));

        // 3. The generator and its context.
        generator_ = std::make_unique<emitter_generator>(emitter, &render_.lights, &render_, particle,
                                                         static_cast<float>(time_));
        context_ = std::make_unique<generation_context>();
        SetupEmitterGeneration(*context_, particle, &render_, emitter, &render_.lights, generator_.get(),
                               time_, &bundle_);

        // 4. The manipulator lists and the bundle's lighting.
        const float shifted = static_cast<float>(time_ + static_cast<double>(render_.motion_shift));
        lists_.build(bundle_, render_, generator_.get(), context_.get(), shifted);
        float camera[16];
        first_camera_transposed(render_, camera);
        lights_ = particles::setup_bundle_lights(render_.lights, bundle_.manipulators, camera, render_,
                                                 static_cast<float>(time_));

        // 5. Physics.
        if (is_bundle_physical(bundle_)) {
            context_->physics_on = 1;
            context_->collect_physics = thread_.collect_physics ? 1 : 0;
            physics_type_ = SimParamPopupAt(bundle_.physics_params->physicsType, 0.0f);
            if (!thread_.collect_physics &&
                (render_.time_remapping_on || thread_.sample_index > 0 || nested_) &&
                particles::load_physics_results(render_, thread_, time_, results_)) {
                if (thread_.body_index != nullptr)
                    for (std::size_t k = 0; k < results_.size(); ++k)
                        if (results_[k].body_id == bundle_.physics_index) {
                            *thread_.body_index = static_cast<std::int32_t>(k);
                            break;
                        }
                thread_.results = &results_;
            }
        }

        // 6. Model instances.
        if (!nested_)
            thread_.model_particles = SimParamPopupAt(particle->particleType, 0.0f) == kShapeModel;

        // 7. The progress and memory marks.
        progress_mark_ = list_->size();
        memory_mark_ = list_->size();

        spawn_.kind = generator_->kind;
        spawn_.emitting = generator_->emitting;
        spawn_.path_emit_type = generator_->path_emit_type;
        spawn_.model_emit_type = generator_->model_emit_type;
        // An auxiliary emitter's particles may take their life from their source particles: only a
        // source-independent life lets a sub-step be skipped as too early.
        may_skip_ = !(emitter->auxiliary && generator_->inherited_life != 0.0f);

        // 8. The births carried from the instance's earlier frames.
        attach_carried();
    }

private:
    // Sub-step i as the steps read it: its span, the time its parameters are read at (t1 in single
    // precision), the life and its randomness there, and whether its births die before the run's time.
    struct step_clock {
        double t0 = 0.0, t1 = 0.0;
        float at = 0.0f;
        double life = 0.0, life_random = 0.0;
        bool too_early = false;
    };

    step_clock read_clock(std::int64_t i) const {
        step_clock step;
        step.t0 = static_cast<double>(i) * clock_.dt;
        step.t1 = static_cast<double>(i + 1) * clock_.dt;
        step.at = static_cast<float>(step.t1);
        step.life = SimParamNumberAt(bundle_.particle->life, step.at);
        step.life_random = SimParamNumberAt(bundle_.particle->lifeRandom, step.at);
        step.too_early = may_skip_ && time_ > step.t1 + particles::longest_life(step.life, step.life_random);
        return step;
    }

    // Adds the particles this part made since it last did to the share's count; wakes the calling
    // thread when the count reaches another abort poll.
    void hand_on_count() {
        const std::size_t added = list_->size() - counted_;
        counted_ = list_->size();
        if (added == 0)
            return;
        share_->count_made(added);
    }

    // Reserves the list for the births the clock gives in the sub-steps that are not skipped as too
    // early (the emission rate over each sub-step), so that the birth loop does not grow it. A hint
    // only: the parameters are read at the times the sub-steps read them again before use, and a
    // reservation the system refuses leaves the list to grow as it would.
    void reserve_expected_births() {
        double births = 0.0;
        for (std::int64_t i = 0; particles::runs_sub_step(time_, clock_.dt, i); ++i) {
            const step_clock step = read_clock(i);
            if (step.too_early)
                continue;
            const double rate = generator_->evaluate_param(step.at);
            if (rate > 0.0 && std::isfinite(rate))
                births += rate * clock_.dt;
            if (!(births < kMaxReservedRecords)) {
                births = kMaxReservedRecords;
                break;
            }
        }
        // A little over: a birth on a sub-step bound must not double the list.
        const std::size_t expected = static_cast<std::size_t>(births);
        reserve(expected + expected / 64 + 64);
    }

    // Whether the run's births may be carried between frames: a run splittable() accepts (each birth
    // depends only on its sub-step and its own random state, every parameter fixed), drawn once per
    // frame without a motion shift, whose placement writes nothing but the position, the velocity
    // and the random state (the sphere grid also writes a normal).
    bool carriable() {
        if (thread_.sample_index != 0 || render_.motion_shift != 0.0f || !std::isfinite(time_))
            return false;
        if (generator_->kind == kEmitterGrid && generator_->grid_type == 2)
            return false;
        if (!constant_controls(bundle_.emitter->emitterType) ||
            !constant_controls(bundle_.particle->particleType))
            return false;
        if (!bundle_.data_nodes.empty() && bundle_.data_nodes.back() != nullptr &&
            SimParamAnimated(bundle_.data_nodes.back()->cloneSeedShift))
            return false;
        return splittable();
    }

    // The key of everything a carried birth depends on: the graph, the emitter's and the particle's
    // parameters, the seeds, the sub-step length, and the host's downsampling.
    std::uint64_t carried_key() const {
        particles::key_hash h;
        h.add(render_.graph_state);
        h.add(render_.frame_rate);
        h.add(clock_.dt);
        h.add(seed_);
        h.add(emitter_seed_);
        h.add(generator_->kind);
        h.add(generator_->count);
        h.add(generator_->downsample_x);
        h.add(generator_->downsample_y);
        h.add(render_.out_width);
        h.add(render_.out_height);
        hash_controls(h, bundle_.emitter->emitterType);
        hash_controls(h, bundle_.particle->particleType);
        hash_param(h, bundle_.data_nodes.empty() || bundle_.data_nodes.back() == nullptr
                          ? nullptr
                          : bundle_.data_nodes.back()->cloneSeedShift);
        return h.value();
    }

    // Takes the bundle's carried births from the frame's cache, when the frame holds one and the run
    // may use them. Called on the calling thread (set-up), before any part of the run starts; a
    // part is bound to its share before its set-up.
    void attach_carried() {
        particles::sequence_cache* cache = render_.carried;
        if (cache == nullptr || nested_ || !carriable())
            return;
        std::size_t steps = 0;
        while (steps < kMaxCarriedSteps &&
               particles::runs_sub_step(time_, clock_.dt, static_cast<std::int64_t>(steps)))
            ++steps;
        if (steps >= kMaxCarriedSteps)
            return;
        // A part of a split run uses the entry the run set up for the frame.
        carried_ = share_ != nullptr ? cache->find(bundle_.physics_index)
                                     : &cache->bundle(bundle_.physics_index, carried_key(), time_, steps);
        if (carried_ != nullptr)
            cache_ = cache;
    }

    // The births of a sub-step computed before: the clock runs through the step's birth instants, and
    // each carried birth is finished at this run's target time.
    void replay_step(std::int64_t i, double rate) {
        const particles::carried_step& step = carried_->steps[static_cast<std::size_t>(i)];
        birth_times_.clear();
        particles::run_births(clock_, rate, [this](std::int64_t, double b) {
            birth_times_.push_back(b);
            return true;
        });
        for (const particles::carried_birth& c : step.births) {
            if (stopped() || generator_->cancelled)
                return;
            if (c.event < birth_times_.size())
                carried_instance(c, birth_times_[c.event]);
        }
        ++cache_->reused_steps;
    }

    // One carried birth: the spawn decision's target-dependent part and the steps after placement.
    void carried_instance(const particles::carried_birth& c, double b) {
        const double life = particle_life(*context_, c.life_draw, sources_, 1);
        if (dead_at_target(*context_, b, life))
            return;
        if (!host_checks())
            return;
        particle_info particle;
        particle.random_state = c.random_state;
        set_spawn_fields(*context_, b, life, particle);
        particle.random_value = c.random_value;
        particle.position = c.position;
        particle.birth_position = c.position;
        particle.velocity = c.velocity;
        // Carried runs have no physics: the birth index and point only tag rigid bodies.
        finish_instance(particle, 0, b, clock_.rate, 0, 1);
    }

    // Whether a new sub-step's births go into the cache: the run carries births, the step is not
    // in yet, and the births go to the list.
    bool records_step(std::int64_t i) const {
        return carried_ != nullptr && births_on_ && carried_->follows &&
               carried_->steps[static_cast<std::size_t>(i)].complete == 0;
    }

    // After a recorded sub-step: complete when every birth ran and the cache takes its bytes, else
    // emptied.
    void end_recording(std::int64_t i) {
        particles::carried_step& step = carried_->steps[static_cast<std::size_t>(i)];
        recording_ = nullptr;
        if (!stopped() && !generator_->cancelled) {
            if (step.births.capacity() > step.births.size() + step.births.size() / 8)
                step.births.shrink_to_fit();
            if (cache_->take_bytes(step.births.capacity() * sizeof(particles::carried_birth))) {
                step.complete = 1;
                ++cache_->recorded_steps;
                return;
            }
        }
        std::vector<particles::carried_birth>().swap(step.births);
    }

    void sub_step(std::int64_t i) {
        // 2. Progress poll (a part leaves it to the calling thread).
        if (share_ == nullptr && list_->size() - progress_mark_ >= kAbortPollInterval) {
            if (Abort_Check(render_) != 0)
                thread_.abort = true;
            progress_mark_ = list_->size();
            if (thread_.abort)
                return;
        }

        // 3, 4. Seeds.
        if (generator_->emitting == kEmittingRepeated && i % 100 == 0)
            seed_ = particles::bundle_seed(0.0f, emitter_seed_, 0.0f);
        seed_ = particles::minstd_next(seed_);
        triple_ = particles::derive_triple(seed_);

        const step_clock step = read_clock(i);
        clock_.t0 = step.t0;
        clock_.t1 = step.t1;
        const float t1 = step.at;
        const float t0 = static_cast<float>(clock_.t0);

        // 5. The emission rate.
        double rate = generator_->evaluate_param(t1);
        if (particles::emits_all_points(generator_->kind, generator_->emitting, generator_->path_emit_type,
                                        generator_->model_emit_type))
            rate = generator_->count > 0 ? rate / static_cast<double>(generator_->count) : 0.0;

        // 6. The context's step times; life and its randomness at t1.
        context_->t1 = t1;
        context_->t0 = t0;
        context_->life = step.life;
        context_->life_random = step.life_random / 100.0;

        // 7. Too early: births of this step die before the target time; only the clock moves on.
        if (step.too_early) {
            particles::run_births(clock_, rate, [](std::int64_t, double) { return true; });
            return;
        }

        // 8 - 11.
        sub_step_exit_guard guard(*context_, lists_.life, lists_.birth);
        guard.release();
        update_generation_context(*context_, t1, t0);
        generator_->generate(t1, t0);
        for (const particles::manipulator_list* list : {&lists_.life, &lists_.birth})
            for (const std::shared_ptr<particles::manipulator>& m : *list)
                m->set_step_time(t1);
        context_->last_step = particles::is_last_sub_step(time_, clock_.dt, i) ? 1 : 0;
        sub_step_index_ = i;
        if (carried_ != nullptr && births_on_ && carried_->steps[static_cast<std::size_t>(i)].complete) {
            replay_step(i, rate);
            guard.release();
            return;
        }
        const bool record = records_step(i);
        if (record) {
            recording_ = &carried_->steps[static_cast<std::size_t>(i)];
            recording_->births.clear();
        }
        step_first_ = clock_.counter;
        particles::run_births(clock_, rate, [this](std::int64_t n, double b) {
            if (births_on_)
                birth_event(n, b);
            return !stopped();
        });
        if (record)
            end_recording(i);
        guard.release();
    }

    void birth_event(std::int64_t n, double b) {
        // 1. Source particles.
        sources_.clear();
        std::int32_t source_count = 1;
        if (bundle_.emitter->auxiliary) {
            if (bundle_.parent != nullptr) {
                const float motion_shift = render_.motion_shift;
                const std::uint8_t drop_clipped = render_.drop_clipped;
                std::int32_t* body_index = thread_.body_index;
                render_.motion_shift = 0.0f;
                render_.drop_clipped = 0;
                try {
                    generate_particles(b, camera_, sources_, *bundle_.parent, true, render_, thread_);
                } catch (...) {
                    render_.motion_shift = motion_shift;
                    render_.drop_clipped = drop_clipped;
                    thread_.body_index = body_index;
                    throw;
                }
                render_.motion_shift = motion_shift;
                render_.drop_clipped = drop_clipped;
                thread_.body_index = body_index;
            }
            source_count = static_cast<std::int32_t>(
                std::min<std::size_t>(sources_.size(), std::numeric_limits<std::int32_t>::max()));
            if (thread_.abort)
                return;
        }

        // 2. The spawn decision.
        spawn_.count = generator_->count;
        spawn_.randomize = generator_->random_point != 0;
        spawn_.sub_step = sub_step_index_;
        spawn_.birth_index = n;
        const particles::spawn_plan plan = particles::plan_birth_event(spawn_);
        if (!plan.emits)
            return;

        // 3. Ring repetition.
        std::int32_t repeats = 1;
        if (generator_->kind == kEmitterRing) {
            const float k = SimParamNumberAt(bundle_.emitter->ringCount, static_cast<float>(generator_->t1));
            repeats = !(k > 0.0f)          ? 0
                      : k >= 2147483647.0f ? std::numeric_limits<std::int32_t>::max()
                                           : static_cast<std::int32_t>(k);
        }

        const auto instances = [&](std::int32_t q) {
            for (std::int32_t j = 1; j <= source_count; ++j)
                for (std::int32_t r = 0; r < repeats; ++r) {
                    if (generator_->cancelled)
                        return;
                    particle_instance(n, b, q, j, r);
                }
        };
        if (plan.all_points) {
            for (std::int32_t q = 0; q < plan.count && !generator_->cancelled; ++q)
                instances(q);
        } else {
            const std::int32_t q = particles::single_point_index(n, plan.count);
            if (q >= 0)
                instances(q);
        }
    }

    void stop() {
        thread_.abort = true;
        generator_->cancelled = 1;
    }

    void particle_instance(std::int64_t n, double birth_time, std::int32_t point, std::int32_t source,
                           std::int32_t repetition) {
        // 1, 2. The instance's random state and the spawn decision.
        particle_info particle;
        particle.random_state = particles::next_instance_state(triple_);
        double b = birth_time;
        std::int32_t j = source;
        float life_draw = 0.0f;
        if (!spawn_particle(*context_, b, particle, sources_, j, &life_draw))
            return;

        // 3. Memory and abort checks.
        if (!host_checks())
            return;

        // 4. The spawn steps; a recorded sub-step keeps what the draws and placement gave.
        double steps_per_second = clock_.rate;
        std::int32_t q = point;
        std::int32_t r = repetition;
        place_particle(*generator_, b, steps_per_second, particle, q, sources_, j, r);
        if (particle.discard)
            return;
        if (recording_ != nullptr)
            recording_->births.push_back({static_cast<std::uint32_t>(n - step_first_), particle.random_state,
                                          life_draw, static_cast<float>(particle.random_value),
                                          particle.position, particle.velocity});
        finish_instance(particle, n, b, steps_per_second, point, j);
    }

    // The memory and abort checks between births; a part hands its count on to the calling thread,
    // which makes them. False when the run stops.
    bool host_checks() {
        if (share_ != nullptr) {
            if (list_->size() - counted_ >= kPartCountInterval)
                hand_on_count();
        } else if (list_->size() - memory_mark_ >= kMemoryCheckInterval) {
            if (Memory_Check(render_) != 0) {
                stop();
                return false;
            }
            memory_mark_ = list_->size();
        }
        if (share_ == nullptr && list_->size() - progress_mark_ >= kAbortPollInterval) {
            if (Abort_Check(render_) != 0) {
                stop();
                return false;
            }
            progress_mark_ = list_->size();
        }
        return true;
    }

    // The steps of a placed particle that depend on the target time: appearance over life, birth
    // manipulators, the advance, rotation, life manipulators, projection and the finishing steps.
    void finish_instance(particle_info& particle, std::int64_t n, double b, double steps_per_second,
                         std::int32_t point, std::int32_t j) {
        set_particle_appearance(*context_, particle, sources_, j);
        lists_.apply_birth(particle);
        particle.birth_position = particle.position;
        advance_to_target(*generator_, b, steps_per_second, particle);
        if (generator_->kind == kEmitterLayer && generator_->layer_use == 3 && context_->layer_frame_present)
            speed_from_lightness(particle);
        init_particle_rotation(*context_, particle, render_.lights, render_.layers);
        const std::int32_t birth_index = static_cast<std::int32_t>(n);
        replay_physics_result(*context_, particle, thread_, birth_index, physics_type_, nested_);

        // 5. The life manipulators on the particle alone.
        scratch_.clear();
        scratch_.push_back(particle);
        if (!(context_->physics_on && context_->collect_physics && physics_type_ == 1))
            for (const std::shared_ptr<particles::manipulator>& m : lists_.life)
                m->apply_all(scratch_);
        if (thread_.collect_physics)
            for (const std::shared_ptr<particles::manipulator>& m : lists_.physics)
                m->apply_all(scratch_);

        // 6. A nested run keeps its particles in world space.
        if (nested_) {
            list_->insert(list_->end(), scratch_.begin(), scratch_.end());
            return;
        }

        // 7. Physics records, model instances, projection and depth clipping.
        const std::size_t first = list_->size();
        const bool physical = is_bundle_physical(bundle_);
        for (std::size_t k = 0; k < scratch_.size(); ++k) {
            particle_info& p = scratch_[k];
            if (physical) {
                if (k >= 1 && physics_type_ == 2 && context_->physics_on && thread_.body_index != nullptr)
                    ++*thread_.body_index;
                if (thread_.collect_physics) {
                    particles::particle_info_physics record;
                    record.body_id = bundle_.physics_index;
                    record.body_tag_a = birth_index;
                    record.body_tag_b = point;
                    record.keep_new = context_->last_step != 0;
                    record.extrapolate = b + p.life < next_frame_time(render_);
                    record.particle_index = static_cast<std::int32_t>(
                        std::min<std::size_t>(list_->size(), std::numeric_limits<std::int32_t>::max()));
                    fill_rigid_body_record(*context_, p, record);
                    if (thread_.physics_records != nullptr)
                        thread_.physics_records->push_back(record);
                    list_->push_back(p);
                    continue;
                }
            }
            if (context_->shape == kShapeModel) {
                p.shape_kind = 4;
                p.texture_layer = bundle_.physics_index;
                if (p.size <= kDeadLimit || p.colour.alpha <= kDeadLimit)
                    p.discard = 1;
                list_->push_back(p);
                continue;
            }
            project(p);
            if (clip_particles(p, render_.min_distance, render_.min_fade, render_.max_distance,
                               render_.max_fade)) {
                p.clipped = 1;
                if (render_.drop_clipped)
                    continue;
            }
            list_->push_back(p);
        }

        // 8. Depth of field and the finishing steps.
        if (list_->empty() || thread_.collect_physics)
            return;
        const std::size_t end = list_->size();
        if (render_.depth_of_field)
            for (std::size_t k = first; k < end; ++k) {
                const render::vec3& w = (*list_)[k].world_position;
                const double depth = static_cast<double>(camera_.m[2][0]) * w.x +
                                     static_cast<double>(camera_.m[2][1]) * w.y +
                                     static_cast<double>(camera_.m[2][2]) * w.z + camera_.m[2][3];
                const float radius =
                    particles::depth_of_field_radius(depth, render_.focus_distance, render_.focal_length,
                                                     render_.aperture, render_.blur_level);
                if (radius > 0.0f)
                    (*list_)[k].blur_radius = radius;
            }
        for (std::size_t k = first; k < end; ++k)
            finish_particle_blur(*context_, (*list_)[k]);
        for (std::size_t k = first; k < end; ++k)
            add_cloud_and_shadows(*context_, *list_, render_, static_cast<std::int32_t>(k), render_.lights,
                                  camera_);
    }

    // "Speed from Lightness": the distance travelled scales with the texel's lightness.
    void speed_from_lightness(particle_info& p) {
        GR_ARGB texel;
        sample_layer_texel(*context_, texel, p);
        const double lightness = (static_cast<double>(texel.r) + texel.g + texel.b) / 3.0;
        const double a = p.age_with_offset;
        const render::vec3 b = p.birth_position;
        const render::vec3 v = p.velocity;
        p.position = {static_cast<float>(b.x + v.x * a * lightness),
                      static_cast<float>(b.y + v.y * a * lightness),
                      static_cast<float>(b.z + v.z * a * lightness)};
        const double earlier = a - clock_.dt;
        p.previous_position = {static_cast<float>(b.x + v.x * earlier),
                               static_cast<float>(b.y + v.y * earlier),
                               static_cast<float>(b.z + v.z * earlier)};
    }

    void project(particle_info& p) {
        p.world_position = p.position;
        if (context_->shape == kShapeFace) {
            if (p.face)
                project_stored_corners(camera_, p);
            else
                face_corners(*context_, camera_, p, *generator_);
        } else if (p.shape_kind >= 1 && p.shape_kind <= 3) {
            if (context_->rotation_2d)
                flat_quad_corners(*context_, camera_, p);
            else
                oriented_quad_corners(*context_, camera_, p);
        }
        if (p.shape_kind >= 1 && p.shape_kind <= 3)
            p.base_colour = p.colour;
        if (render_.shading && lights_)
            light_new_particle(*lights_, p);
        const render::vec4 h = camera_ * render::vec4{p.position.x, p.position.y, p.position.z, 1.0f};
        p.position = {h.x / h.w, h.y / h.w, h.z};
        p.size = static_cast<float>(static_cast<double>(p.size / h.w) * size_scale_);
    }

    void add_display_particles() {
        scratch_.clear();
        particles::make_emitter_display(*generator_, camera_, size_scale_, static_cast<float>(time_),
                                        scratch_);
        lists_.apply_emitter_display(render_, scratch_, camera_);
        for (particle_info& p : scratch_) {
            if (clip_particles(p, render_.min_distance, render_.min_fade, render_.max_distance,
                               render_.max_fade))
                continue;
            p.position.z = 0.0f;
            list_->push_back(p);
        }
    }

    // Runs from the destructor: a release that fails (a missing host suite) must neither end the
    // program nor keep the later releases from running.
    template <class F> static void quietly(F&& release) {
        try {
            release();
        } catch (...) {
        }
    }

    void clean_up() {
        for (const std::shared_ptr<particles::manipulator>& m : lists_.physics)
            quietly([&m] { m->begin_step(); });
        lists_.physics.clear();
        quietly([this] { lights_.reset(); });
        for (particles::manipulator_list* list : {&lists_.birth, &lists_.life}) {
            for (const std::shared_ptr<particles::manipulator>& m : *list)
                quietly([&m] { m->begin_step(); });
            list->clear();
        }
        if (context_)
            quietly([this] { release_emitter_layer_frame(*context_); });
        context_.reset();
        generator_.reset();
        thread_.results = saved_results_;
    }

    const double time_;
    const render::matrix& camera_;
    std::vector<particle_info>* list_; // the list births are appended to
    SimBundle& bundle_;
    const bool nested_;
    SimRenderData& render_;
    particles::genrate_thread_data& thread_;
    std::vector<particles::sim_result>* const saved_results_;

    particles::birth_clock clock_;
    double size_scale_ = 1.0;
    float emitter_seed_ = 0.0f;
    std::uint32_t seed_ = 1;
    particles::instance_triple triple_;
    std::int32_t physics_type_ = 0;
    bool may_skip_ = true;
    std::int64_t sub_step_index_ = 0;
    std::size_t progress_mark_ = 0;
    std::size_t memory_mark_ = 0;
    std::optional<bool> splittable_;          // splittable(), once decided
    particles::split_share* share_ = nullptr; // set in a part of a split run
    std::int64_t next_step_ = 0;              // a part's next sub-step
    bool births_on_ = true;                   // the sub-steps' births are generated
    std::size_t counted_ = 0;                 // a part's particles of its current chunk handed on
    particles::spawn_inputs spawn_;
    particles::sequence_cache* cache_ = nullptr;   // the frame's carried births, when the run uses them
    particles::carried_bundle* carried_ = nullptr; // the bundle's entry in it
    particles::carried_step* recording_ = nullptr; // the sub-step being recorded
    std::int64_t step_first_ = 0;                  // the clock's count at the sub-step's first birth
    std::vector<double> birth_times_;              // a replayed sub-step's birth instants

    std::unique_ptr<emitter_generator> generator_;
    std::unique_ptr<generation_context> context_;
    particles::manipulator_lists lists_;
    std::unique_ptr<particles::bundle_lights> lights_;
    std::vector<particles::sim_result> results_;
    std::vector<particle_info> sources_;
    std::vector<particle_info> scratch_;
};

// A part of a split run: a run of the bundle of its own, over a copy of the caller's thread data.
class bundle_part final : public particles::split_part {
public:
    bundle_part(particles::split_share& share, double time, const render::matrix& camera, SimBundle& bundle,
                SimRenderData& render, const particles::genrate_thread_data& thread)
        : thread_(thread), run_(time, camera, idle_, bundle, false, render, thread_) {
        run_.bind(share);
        run_.set_up();
    }

    bool stopped() const override { return run_.stopped(); }
    void skip_to(std::int64_t end) override { run_.skip_to(end); }
    void generate_to(std::int64_t end, std::vector<particle_info>& list, std::size_t expected) override {
        run_.generate_to(end, list, expected);
    }

private:
    particles::genrate_thread_data thread_;
    std::vector<particle_info> idle_; // the run's list until its first chunk; births go to the chunks
    bundle_run run_;
};

} // namespace

void generate_particles(double time, const render::matrix& camera, std::vector<particle_info>& out,
                        SimBundle& bundle, bool nested, SimRenderData& render,
                        particles::genrate_thread_data& thread) {
    if (bundle.emitter == nullptr || bundle.particle == nullptr || thread.abort)
        return;
    if (!(render.frame_rate > 0.0f) || !std::isfinite(render.frame_rate) || !std::isfinite(time))
        return;
    bundle_run run(time, camera, out, bundle, nested, render, thread);
    const int workers = nested ? 1 : std::max(particles::render_worker_count(), 1);
    thread.generation_parts = 1;
    if (workers == 1) {
        run.run();
        return;
    }
    run.set_up();
    std::vector<std::size_t> steps;
    if (run.splittable())
        steps = run.step_instances();
    std::size_t total = 0;
    for (const std::size_t n : steps)
        total += n;
    if (total < g_split_minimum.load() || steps.size() < 2) {
        run.reserve_births();
        run.run_steps();
        run.finish();
        return;
    }
    // Room past the births as a serial run reserves it: the display particles appended after them
    // must not move a full list.
    run.reserve(total + total / 64 + 64);
    particles::split_plan plan = particles::plan_split(steps, total, workers);
    thread.generation_parts = plan.parts;
    particles::run_split(
        std::move(plan), out,
        [&](particles::split_share& share) {
            return std::make_unique<bundle_part>(share, time, camera, bundle, render, thread);
        },
        render, thread.abort);
    run.finish();
}

std::size_t set_split_generation_minimum(std::size_t births) {
    return g_split_minimum.exchange(births);
}

void multiple_generate_particles(double, const render::matrix&, std::vector<particle_info>&, SimBundle&, bool,
                                 SimRenderData&, particles::genrate_thread_data&) {}

bool is_bundle_physical(const SimBundle& bundle) {
    return bundle.physics_params != nullptr;
}

std::int32_t find_free_iter_number(particles::genrate_thread_data& thread) {
    std::vector<std::int32_t>& slots = thread.iteration_slots;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == 0) {
            slots[i] = 1;
            return static_cast<std::int32_t>(i);
        }
    return static_cast<std::int32_t>(slots.size());
}
