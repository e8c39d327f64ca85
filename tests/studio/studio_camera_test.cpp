// The studio camera and the display particles of model bundles, on render bundles of the tests'
// own whose numbers are set as the frame driver numbers them: generated bundles first, then the
// model bundles no particle node uses; attached model bundles carry -1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "nodes/NodeSimRecords.h"
#include "simulation/SimInfo.h"
#include "simulation/studio/studio_camera.h"

namespace {

// The centre of this plane is (24, 8), the position expected of display particles below.
constexpr float kPlaneWidth = 48.0f;
constexpr float kPlaneHeight = 16.0f;

// is_render_cam returns its answer and also stores it in the camera as 0 or 1. The match covers
// the first 15 characters and respects case: "Quorvale Studi" is one short and " Quorvale Studio"
// starts with a space, so both are render cameras, while any text after the full name changes
// nothing.
TEST(StudioCamera, OnlyNamesBeginningWithTheStudioNameAreStudioCameras) {
    const struct {
        const char* name;
        bool render;
    } cases[] = {
        {"Quorvale Studio", false},
        {"Quorvale Studio 2", false},
        {"Quorvale Studio camera", false},
        {"Quorvale Studi", true},
        {"quorvale studio", true},
        {"QUORVALE STUDIO", true},
        {"", true},
        {"default", true},
        {" Quorvale Studio", true},
        {"Quorvale_Studio", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimCamera camera;
        // Copies at most one character less than the field holds, so the last byte keeps the value
        // the new record gave it.
        std::strncpy(camera.name, c.name, sizeof camera.name - 1);
        camera.is_render_camera = c.render ? 0 : 1; // the opposite, so that the write shows
        EXPECT_EQ(is_render_cam(camera), c.render);
        EXPECT_EQ(camera.is_render_camera, c.render ? 1 : 0);
    }
    // A name that fills the record without a terminator is still compared safely.
    SimCamera full;
    std::memset(full.name, 'Q', sizeof full.name);
    EXPECT_TRUE(is_render_cam(full));
    SimCamera studio_full;
    std::memset(studio_full.name, 'x', sizeof studio_full.name);
    // Copies the 15 letters without a terminator and leaves x in the rest of the field, so the
    // comparison has to stop after the prefix by itself.
    std::memcpy(studio_full.name, "Quorvale Studio", 15);
    EXPECT_FALSE(is_render_cam(studio_full));
}

// Render bundles of a frame: records held here, bundles in the SimInfo.
class Frame {
public:
    Frame() {
        info.render_data.plane_width = kPlaneWidth;
        info.render_data.plane_height = kPlaneHeight;
        info.render_data.out_width = 96;
        info.render_data.out_height = 32;
    }

    // A bundle with the driver's number `number`; `active` false leaves it unnumbered this frame
    // (its emitter is off) and `number` stale.
    SimBundle& AddBundle(std::int32_t number, bool active = true) {
        // The records are stored in the frame and the bundle only points to them. A bundle
        // therefore must not be used after its Frame is gone.
        SimEmitterData& e = emitters_.emplace_back();
        e.active = active ? 1 : 0;
        SimParticleData& p = particles_.emplace_back();
        p.active = 1;
        auto bundle = std::make_unique<SimBundle>();
        bundle->emitter = &e;
        bundle->particle = &p;
        bundle->physics_index = number;
        info.bundles.push_back(std::move(bundle));
        // The bundle is held through a unique_ptr, so this reference stays good when later bundles
        // make the list grow.
        return *info.bundles.back();
    }
    // The number is stored as given. Attaching a model does not change it, so a test passes -1
    // itself for a model that belongs to a particle node.
    SimModelBundleData& AddModel(std::int32_t number, bool selected) {
        SimModelData& m = models_.emplace_back();
        m.active = 1;
        m.selected = selected ? 1 : 0;
        auto model = std::make_unique<SimModelBundleData>();
        model->model = &m;
        model->physics_index = number;
        info.model_bundles.push_back(std::move(model));
        return *info.model_bundles.back();
    }
    // Only adds a pointer to the particle's list. The model need not be one of this frame, which
    // the tests use for foreign entries.
    static void Attach(SimBundle& bundle, SimModelBundleData& model) {
        bundle.particle->modelRenderBundles.push_back(&model);
    }

    SimInfo info;

private:
    // Deques, because bundles keep pointers to these records: adding at the end of a deque leaves
    // earlier elements in place, while a growing vector would move them.
    std::deque<SimEmitterData> emitters_;
    std::deque<SimParticleData> particles_;
    std::deque<SimModelData> models_;
};

// The display particle of a model: a unit-size opaque white model instance at the centre of the
// image plane, unturned, with every other value at rest.
void ExpectDisplayParticle(const particle_info& p, std::int32_t model) {
    EXPECT_EQ(p.random_state, 1002690429u);
    EXPECT_EQ(p.shape_kind, 4);
    // The layer field carries the number of the model to draw. Kind 4 goes with it; the axis
    // markers tested further down have kind 0.
    EXPECT_EQ(p.texture_layer, model);
    // Half of the plane's width and height: 48 / 2 = 24 and 16 / 2 = 8.
    EXPECT_EQ(p.position.x, 24.0f);
    EXPECT_EQ(p.position.y, 8.0f);
    EXPECT_EQ(p.position.z, 0.0f);
    EXPECT_EQ(p.size, 1.0f);
    EXPECT_EQ(p.colour.alpha, 1.0f);
    EXPECT_EQ(p.colour.red, 1.0f);
    EXPECT_EQ(p.colour.green, 1.0f);
    EXPECT_EQ(p.colour.blue, 1.0f);
    EXPECT_EQ(p.phase.x, -1.0f);
    EXPECT_EQ(p.phase.y, 0.0f);
    EXPECT_EQ(p.rotation.x, 0.0f);
    EXPECT_EQ(p.rotation.y, 0.0f);
    EXPECT_EQ(p.rotation.z, 0.0f);
    // The unturned quaternion, with its scalar part first.
    const float identity[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.orientation[i], identity[i]) << i;
        EXPECT_EQ(p.path_orientation[i], identity[i]) << i;
    }
    EXPECT_EQ(p.random_value, 0.0);
    EXPECT_EQ(p.transfer_mode, 0);
    EXPECT_EQ(p.discard, 0);
    EXPECT_EQ(p.clipped, 0);
    EXPECT_EQ(p.drawn_as_model, 0);
    EXPECT_EQ(p.age, 0.0);
    EXPECT_EQ(p.life, 0.0);
}

// The number of samples filled is the one asked for, held between 0 and the length of the list: 5
// asked with 2 listed fills 2, and -1 fills none. Each filled sample gets a particle of its own,
// not a shared one.
TEST(ModelParticle, OneRangeOfItsOwnInEverySampleAsked) {
    const struct {
        const char* name;
        int sample_count;
        std::size_t samples; // length of the frame's sample list
        std::size_t added;
    } cases[] = {
        {"three samples", 3, 3, 3}, {"one sample", 1, 3, 1},       {"none", 0, 3, 0},
        {"negative", -1, 3, 0},     {"more than listed", 5, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        // Two particles and one range of an earlier bundle already in every sample.
        std::vector<particle_info> particles(2);
        std::vector<motion_idx> samples(c.samples);
        // The three lists of a sample run in parallel, one entry per range, and the end is
        // exclusive: 0 to 2 covers the two particles already there.
        for (motion_idx& sample : samples) {
            sample.start = {0};
            sample.end = {2};
            sample.models = {0};
        }
        add_model_particle(frame.info, particles, samples, render::matrix::identity(), 6, c.sample_count);

        ASSERT_EQ(particles.size(), 2 + c.added);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            SCOPED_TRACE(k);
            const motion_idx& sample = samples[k];
            if (k < c.added) {
                // New particles go behind the two old ones in sample order, so sample 1 gets index
                // 3 and the range 3 to 4.
                const std::int32_t at = static_cast<std::int32_t>(2 + k);
                EXPECT_EQ(sample.start, (std::vector<std::int32_t>{0, at}));
                EXPECT_EQ(sample.end, (std::vector<std::int32_t>{2, at + 1}));
                // The 1 marks the new range as one of models; the earlier range keeps its 0.
                EXPECT_EQ(sample.models, (std::vector<std::uint8_t>{0, 1}));
                ExpectDisplayParticle(particles[2 + k], 6);
            } else {
                // Samples beyond the number asked for keep just the range they had.
                EXPECT_EQ(sample.range_count(), 1u);
            }
        }
    }
}

// The studio's one range: sample 0 only, starting at `start`, with the model bit.
void ExpectStudioRange(const std::vector<motion_idx>& samples, std::int32_t start, std::int32_t end) {
    // A failed ASSERT leaves this helper but not the calling test. It is needed here because
    // element 0 is read next.
    ASSERT_FALSE(samples.empty());
    // Whole lists are compared, so a second range in sample 0 would fail as well.
    EXPECT_EQ(samples[0].start, std::vector<std::int32_t>{start});
    EXPECT_EQ(samples[0].end, std::vector<std::int32_t>{end});
    EXPECT_EQ(samples[0].models, std::vector<std::uint8_t>{1});
    for (std::size_t k = 1; k < samples.size(); ++k)
        EXPECT_EQ(samples[k].range_count(), 0u) << k;
}

// The cases fix this order: a selected model on a particle node, the latest bundle first; then the
// first selected lone model; then the remembered number, if a lone model or a numbered particle
// node with models has it; and last 0. An attached model is shown under its bundle's number, since
// its own is -1. Only a selection changes the remembered number, so falling back to 0 leaves it as
// it was.
TEST(StudioModel, ChoiceFollowsSelectionThenTheRememberedModel) {
    // A scene: bundles {number, active, attached models}, model bundles {number, selected}.
    struct BundleSpec {
        // For an inactive bundle this is a stale number from before, which must not match the
        // remembered one.
        std::int32_t number;
        bool active;
        std::vector<std::size_t> attached; // indices into the model list
        bool stranger = false;             // also names a selected model bundle of no frame
    };
    struct ModelSpec {
        std::int32_t number;
        bool selected;
    };
    const struct {
        const char* name;
        std::vector<BundleSpec> bundles;
        std::vector<ModelSpec> models;
        std::int32_t remembered;
        std::int32_t shown;
        std::int32_t remembered_after;
    } cases[] = {
        {"no model nodes", {}, {}, 5, 0, 5},
        {"selected models on two particle nodes: the later bundle",
         {{0, true, {0}}, {1, true, {1}}},
         {{-1, true}, {-1, true}},
         5,
         1,
         1},
        {"the later bundle even when listed first among the models",
         {{0, true, {1}}, {1, true, {0}}},
         {{-1, true}, {-1, true}},
         5,
         1,
         1},
        {"one selected model among a particle node's models",
         {{0, true, {0, 1}}},
         {{-1, false}, {-1, true}},
         5,
         0,
         0},
        {"a particle node's selected model before a selected lone model",
         {{0, true, {}}, {1, true, {0}}},
         {{-1, true}, {2, true}},
         5,
         1,
         1},
        {"the first selected lone model", {{0, true, {}}}, {{1, false}, {2, true}, {3, true}}, 5, 2, 2},
        {"an unselected particle node's model leaves the choice to the lone model",
         {{0, true, {0}}},
         {{-1, false}, {1, true}},
         5,
         1,
         1},
        {"nothing selected: the remembered lone model", {}, {{0, false}, {1, false}}, 1, 1, 1},
        {"nothing selected: the remembered particle node with models",
         {{0, true, {0}}, {1, true, {1}}},
         {{-1, false}, {-1, false}},
         1,
         1,
         1},
        {"nothing selected: a remembered particle node without models shows 0",
         {{0, true, {}}, {1, true, {}}},
         {},
         1,
         0,
         1},
        {"nothing selected: no model bundle carries -1", {{0, true, {0}}}, {{-1, false}}, -1, 0, -1},
        {"a particle node not numbered this frame does not count",
         {{7, false, {0}}, {0, true, {}}},
         {{-1, true}, {1, false}},
         7,
         0,
         7},
        {"an entry that is no model bundle of the frame is not looked at",
         {{0, true, {}, true}},
         {{1, false}},
         1,
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        // Filled before the bundles are made, so that the attached indices of a case can be looked
        // up here.
        std::vector<SimModelBundleData*> models;
        for (const ModelSpec& m : c.models)
            models.push_back(&frame.AddModel(m.number, m.selected));
        // This model is selected but is not in the frame's list. If it were looked at, its
        // particle node 0 would be chosen and the case would show 0 instead of 1.
        SimModelData stranger_record;
        stranger_record.selected = 1;
        SimModelBundleData stranger;
        stranger.model = &stranger_record;
        stranger.physics_index = 9;
        for (const BundleSpec& b : c.bundles) {
            SimBundle& bundle = frame.AddBundle(b.number, b.active);
            for (std::size_t m : b.attached)
                Frame::Attach(bundle, *models[m]);
            if (b.stranger)
                Frame::Attach(bundle, stranger);
        }
        frame.info.render_data.studio_model = c.remembered;

        std::vector<particle_info> particles;
        // Two samples, so that the range check can see that the second one is left without a
        // range.
        std::vector<motion_idx> samples(2);
        bool any_models = false;
        search_studio_cam_model(frame.info, particles, samples, {render::matrix::identity()}, any_models);

        ASSERT_EQ(particles.size(), 1u);
        ExpectDisplayParticle(particles[0], c.shown);
        ExpectStudioRange(samples, 0, 1);
        // Set in every case, even with no model nodes at all, because a display particle for
        // number 0 is still added.
        EXPECT_TRUE(any_models);
        EXPECT_EQ(frame.info.render_data.studio_model, c.remembered_after);
    }
}

TEST(StudioModel, DrawHelpersAddAxisMarkersInTheModelsRange) {
    // A camera that scales and moves x and y and divides by w = 1 + z / 1000.
    render::matrix camera = render::matrix::identity();
    // Together these give x' = 2x + 5 and y' = 3y + 7, then a division by w. The plane's centre
    // (24, 8, 0) has w = 1 and lands on (53, 31).
    camera.m[0][0] = 2.0f;
    camera.m[0][3] = 5.0f;
    camera.m[1][1] = 3.0f;
    camera.m[1][3] = 7.0f;
    camera.m[3][2] = 0.001f;

    for (const bool helpers : {false, true}) {
        SCOPED_TRACE(helpers ? "helpers on" : "helpers off");
        Frame frame;
        frame.AddModel(3, true);
        frame.info.render_data.draw_helpers = helpers ? 1 : 0;
        // Particles of an earlier pass stay in front.
        std::vector<particle_info> particles(4);
        std::vector<motion_idx> samples(1);
        bool any_models = false;
        // The expected positions follow from the first matrix of the list, the one for sample 0;
        // the identity behind it must have no effect.
        search_studio_cam_model(frame.info, particles, samples, {camera, render::matrix::identity()},
                                any_models);

        // 401 markers on each of three axes.
        const std::size_t markers = helpers ? 3 * 401 : 0;
        ASSERT_EQ(particles.size(), 5 + markers);
        // With helpers the range runs from 4 to 5 + 1203 = 1208 and without them from 4 to 5.
        // Model and markers share one range, so there is still a single entry with the model bit.
        ExpectStudioRange(samples, 4, static_cast<std::int32_t>(5 + markers));
        // The model particle keeps the plane's centre as its position although the camera is not
        // the identity; only the markers are projected here.
        ExpectDisplayParticle(particles[4], 3);
        if (!helpers)
            continue;

        // Marker k of an axis is 10 k units from the plane's centre (24, 8, 0), projected.
        const struct {
            const char* name;
            // Counted as 401 times the axis plus k + 200. For y and k = 3 that is 401 + 203 = 604.
            std::size_t index; // in the marker list
            render::vec3 world;
            // Only x and y are divided by w, while z is passed on. At z = 2000 w is 3, giving 53 /
            // 3 and 31 / 3; at z = -2000 w is -1, which flips both signs.
            render::vec3 screen;
        } expected[] = {
            {"x, k = -200", 0, {-1976.0f, 8.0f, 0.0f}, {-3947.0f, 31.0f, 0.0f}},
            {"x, k = 0", 200, {24.0f, 8.0f, 0.0f}, {53.0f, 31.0f, 0.0f}},
            {"x, k = 200", 400, {2024.0f, 8.0f, 0.0f}, {4053.0f, 31.0f, 0.0f}},
            {"y, k = -200", 401, {24.0f, -1992.0f, 0.0f}, {53.0f, -5969.0f, 0.0f}},
            {"y, k = 3", 604, {24.0f, 38.0f, 0.0f}, {53.0f, 121.0f, 0.0f}},
            {"z, k = 200", 1202, {24.0f, 8.0f, 2000.0f}, {53.0f / 3.0f, 31.0f / 3.0f, 2000.0f}},
            {"z, k = -200", 802, {24.0f, 8.0f, -2000.0f}, {-53.0f, -31.0f, -2000.0f}},
        };
        for (const auto& e : expected) {
            SCOPED_TRACE(e.name);
            const particle_info& p = particles[5 + e.index];
            EXPECT_EQ(p.shape_kind, 0);
            EXPECT_EQ(p.size, 2.5f); // projected position only: the size stays
            EXPECT_NEAR(p.world_position.x, e.world.x, 1e-3);
            EXPECT_NEAR(p.world_position.y, e.world.y, 1e-3);
            EXPECT_NEAR(p.world_position.z, e.world.z, 1e-3);
            // A tolerance is needed because 0.001 has no exact float value, so w is only close to
            // 3 or -1.
            EXPECT_NEAR(p.position.x, e.screen.x, 1e-3);
            EXPECT_NEAR(p.position.y, e.screen.y, 1e-3);
            EXPECT_NEAR(p.position.z, e.screen.z, 1e-3);
        }
    }
}

TEST(StudioModel, NumberingResetsOfModelBundles) {
    Frame frame;
    SimBundle& a = frame.AddBundle(0);
    SimBundle& b = frame.AddBundle(1);
    SimModelBundleData& attached = frame.AddModel(4, false);
    // Attached to both particles, so it is visited twice below and must come out the same as after
    // one visit.
    SimModelBundleData& shared = frame.AddModel(5, false);
    SimModelBundleData& lone = frame.AddModel(6, false);
    Frame::Attach(a, attached);
    Frame::Attach(a, shared);
    Frame::Attach(b, shared);
    SimModelData stranger_record;
    SimModelBundleData stranger;
    stranger.model = &stranger_record;
    // A number that neither function writes, so any change to this bundle would show.
    stranger.physics_index = 9;
    Frame::Attach(b, stranger);
    for (auto& model : frame.info.model_bundles)
        model->physical = 1;

    // Sets the numbers to 0 but leaves physical alone, as the lone model's value of 1 shows at the
    // end. It has to run before the particles are visited, or it would wipe out their -1 marks.
    ClearModelNodesState(frame.info);
    for (auto& model : frame.info.model_bundles)
        EXPECT_EQ(model->physics_index, 0);

    PreflightModelNodes(frame.info, a.particle);
    PreflightModelNodes(frame.info, b.particle);
    // A null particle is accepted and changes none of the values checked below.
    PreflightModelNodes(frame.info, nullptr);
    EXPECT_EQ(attached.physics_index, -1);
    EXPECT_EQ(shared.physics_index, -1);
    EXPECT_EQ(attached.physical, 0);
    EXPECT_EQ(shared.physical, 0);
    // No particle names this model, so it keeps the 0 from the reset and is left for the driver to
    // number.
    EXPECT_EQ(lone.physics_index, 0);
    EXPECT_EQ(lone.physical, 1);
    // Only the frame's own model bundles are written.
    EXPECT_EQ(stranger.physics_index, 9);
    // The lookup gives back the pointer only when the bundle is in the frame's list, and null
    // otherwise.
    EXPECT_EQ(frame_model_bundle(frame.info, &stranger), nullptr);
    EXPECT_EQ(frame_model_bundle(frame.info, &lone), &lone);
}

TEST(StudioModel, NoSampleListAddsNothing) {
    Frame frame;
    frame.AddModel(0, true);
    std::vector<particle_info> particles;
    std::vector<motion_idx> samples;
    bool any_models = false;
    search_studio_cam_model(frame.info, particles, samples, {render::matrix::identity()}, any_models);
    // With no sample to hold a range, a particle would belong to none, so it is not added even
    // though a model is selected, and the flag stays false.
    EXPECT_TRUE(particles.empty());
    EXPECT_FALSE(any_models);
}

} // namespace
