// A model bundle's deform list applied to a cube, with deform nodes on the real model-deform controls
// effect and a turbulence node on the real air controls effect, read through their records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "simulation/SimInfo.h"
#include "simulation/models/model_deformers.h"
#include "simulation/noise/quorvale_noise.h"
#include "tests/model_deform/deform_record.h"
#include "tests/support/catalogue_fixture.h"

namespace {

using deform_test::ExpectNear;

// Parameter indices of the model-deform controls.
constexpr int kDeformType = 7, kOriginXY = 9, kSize = 22, kFeather = 29, kPositionY = 52;
// Of the air controls' turbulence parameters.
constexpr int kTurbType = 19, kTurbAxis = 20, kTurbAffect = 21, kTurbPosition = 26, kTurbScale = 32,
              kTurbLevels = 33, kTurbAmplitude = 34, kTurbFrequency = 35, kTurbSpeed = 36,
              kTurbEvolution = 37, kTurbOffsetX = 38;

// A cube of side 2 about the origin with one normal per corner of its own.
obj_reader::object Cube() {
    obj_reader::object o;
    for (int i = 0; i < 8; ++i)
        o.positions.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    o.face_starts = {0};
    for (const auto& f : faces) {
        for (int c : f)
            o.triplets.push_back({c, -1, static_cast<std::int32_t>(o.normals.size() % 3)});
        o.face_starts.push_back(static_cast<std::int32_t>(o.triplets.size()));
        o.normals.push_back({0.5f, 0.5f, 0.5f});
    }
    o.material_starts = {0, 6};
    o.materials = {"cube"};
    return o;
}

class ModelDeformersHost : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        if (HasFatalFailure())
            return;
        RegisterNodeKindClasses();
        info.render_data.out_bits = 8;
    }

    void TearDown() override {
        for (ManipulatorNodeData* node : nodes) {
            node->SimulationCleanup();
            node->GeneralSetdown();
            node->RemoveNode();
            delete node;
        }
        nodes.clear();
        CatalogueHost::TearDown();
    }

    // A node of the class with its controls effect applied, as the editor makes one.
    SimForceData* Add(const char* className) {
        auto* node = dynamic_cast<ManipulatorNodeData*>(GRFX_CreateClass(data.get(), className));
        EXPECT_NE(node, nullptr) << className;
        if (node == nullptr)
            return nullptr;
        node->SetGlobalDataPointer(static_cast<KM_GlobalData*>(data.get()));
        node->SetupNewNode();
        node->AddExternalControls(nullptr);
        nodes.push_back(node);
        controls.push_back(layer->effects.back().get());
        return &node->forceRecord;
    }

    host::Stream& StreamOf(const SimForceData* record, int index) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (&nodes[i]->forceRecord == record)
                return controls[i]->streams.at(std::size_t(index));
        throw std::logic_error("not a node of the test");
    }
    void Set(const SimForceData* record, int index, double v, double y = 0.0) {
        host::Stream& s = StreamOf(record, index);
        s.value.v = {v, y, 0, 0};
        s.keys.clear();
        ++s.revision;
    }
    // Reads the nodes' records for a frame, as the render job does.
    void Ready() {
        for (ManipulatorNodeData* node : nodes) {
            node->GeneralSetup();
            node->SimulationSetup();
        }
    }
    obj_reader::object Deform(std::vector<SimForceData*> list, float t = 0.0f) {
        SimModelBundleData bundle;
        bundle.deform_nodes = std::move(list);
        obj_reader::object cube = Cube();
        particles::apply_model_deformers(info, bundle, cube, t);
        return cube;
    }

    std::vector<ManipulatorNodeData*> nodes;
    std::vector<host::EffectInstance*> controls; // each node's controls effect, applied last by Add
    SimInfo info;
};

TEST_F(ModelDeformersHost, WithoutDeformNodesTheObjectIsUntouched) {
    const obj_reader::object cube = Cube(), deformed = Deform({});
    EXPECT_EQ(deformed.triplets, cube.triplets);
    ASSERT_EQ(deformed.normals.size(), cube.normals.size());
    for (std::size_t i = 0; i < cube.normals.size(); ++i)
        ExpectNear(deformed.normals[i], cube.normals[i], 0.0f);
}

TEST_F(ModelDeformersHost, AnInactiveNodeKeepsPositionsAndGivesFlatNormals) {
    SimForceData* sphere = Add("ModelDeformNode");
    Set(sphere, kDeformType, 3);
    Set(sphere, kSize, 20);
    controls.back()->flags &= ~AEGP_EffectFlags_ACTIVE;
    Ready();
    ASSERT_EQ(sphere->active, 0);
    const obj_reader::object cube = Cube(), deformed = Deform({sphere});
    for (std::size_t i = 0; i < cube.positions.size(); ++i)
        ExpectNear(deformed.positions[i], cube.positions[i], 0.0f);
    ASSERT_EQ(deformed.normals.size(), 6u);
    // The first face (0, 1, 3, 2) lies in z = -1 and faces outward.
    ExpectNear(deformed.normals[0], {0, 0, -1}, 1e-6f);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(deformed.triplets[std::size_t(c)].normal, 0);
}

// Transform (offset (0, 10, 0)) then sphere (radius 12, no feather): every corner of the moved cube lies
// inside the sphere and goes onto it along its moved direction. A physics-parameters record between them is
// skipped (run as a deform node it would collapse the cube).
TEST_F(ModelDeformersHost, DeformNodesRunInOrderOnTheMovedPoints) {
    SimForceData* transform = Add("ModelDeformNode");
    SimForceData* sphere = Add("ModelDeformNode");
    Set(transform, kDeformType, 2);
    Set(transform, kPositionY, 10);
    Set(sphere, kDeformType, 3);
    Set(sphere, kSize, 12);
    Set(sphere, kFeather, 0);
    Ready();
    SimForceData physics;
    physics.active = 1;
    physics.subKind = 11;
    test_support::SimParamPool pool;
    physics.type = pool.Popup(2);
    const obj_reader::object cube = Cube(), deformed = Deform({transform, &physics, sphere});
    for (std::size_t i = 0; i < cube.positions.size(); ++i) {
        const render::vec3 moved = cube.positions[i] + render::vec3{0, 10, 0};
        const float d = std::sqrt(render::dot(moved, moved));
        ExpectNear(deformed.positions[i], moved * (12.0f / d), 1e-4f);
    }
}

// A turbulence node in the list: "Axis" along X moves x by the second noise channel.
TEST_F(ModelDeformersHost, ATurbulenceNodeDeformsWithTheNoise) {
    SimForceData* turbulence = Add("ForcesNodeTurbulence");
    const std::pair<int, double> values[] = {{kTurbType, 4},       {kTurbAxis, 1},       {kTurbAffect, 1},
                                             {kTurbPosition, 10},  {kTurbScale, 100},    {kTurbLevels, 1},
                                             {kTurbAmplitude, 50}, {kTurbFrequency, 15}, {kTurbSpeed, 0},
                                             {kTurbEvolution, 0},  {kTurbOffsetX, 0}};
    for (const auto& [index, v] : values)
        Set(turbulence, index, v);
    Ready();
    ASSERT_EQ(turbulence->subKind, 6);
    ASSERT_EQ(turbulence->active, 1);
    const obj_reader::object cube = Cube(), deformed = Deform({turbulence});
    for (std::size_t i = 0; i < cube.positions.size(); ++i) {
        const render::vec3 p = cube.positions[i];
        const float q = 1.242f;
        const float n2 =
            particles::quorvale_noise_xyzt(1.0f, 0.5f, 0.15f, p.x / 10 + q, p.y / 10 + q, p.z / 10 + q, 0.0f);
        ExpectNear(deformed.positions[i], {p.x + 10.0f * n2, p.y, p.z}, 1e-5f);
    }
}

// "Deform Type:" keyed from Transform at 0 s to Sphere at 1 s: each time takes its own type.
TEST_F(ModelDeformersHost, AnAnimatedDeformTypeTakesTheTypeAtTheTime) {
    SimForceData* node = Add("ModelDeformNode");
    Set(node, kPositionY, 10);
    Set(node, kSize, 20);
    Set(node, kOriginXY, 0, 0);
    Set(node, kFeather, 0);
    host::Stream& type = StreamOf(node, kDeformType);
    host::Value transform, sphere;
    transform.v = {2, 0, 0, 0};
    sphere.v = {3, 0, 0, 0};
    type.keys = {{0.0, transform}, {1.0, sphere}};
    ++type.revision;
    Ready();
    ExpectNear(Deform({node}, 0.0f).positions[7], {1, 11, 1}, 1e-5f);
    const float corner = 20.0f / std::sqrt(3.0f);
    ExpectNear(Deform({node}, 1.0f).positions[7], {corner, corner, corner}, 1e-4f);
}

} // namespace
