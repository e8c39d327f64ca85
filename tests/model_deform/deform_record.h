#pragma once

// A model deform node's record over a parameter pool for the deformer tests: active, sub-kind 9,
// the origin at 0 and every parameter a deformer reads at a neutral value until a test sets it; and
// points of a surface without an object.

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "models/prepare/model_surface.h"
#include "tests/support/sim_params.h"

namespace render {
inline std::ostream& operator<<(std::ostream& os, const vec3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
} // namespace render

namespace deform_test {

struct DeformRecord {
    explicit DeformRecord(int type) {
        record.active = 1;
        record.subKind = 9;
        record.type = pool.Popup(type);
        record.affectArea = pool.Popup(1);
        record.positionXY = pool.Point(0, 0);
        record.positionZ = pool.Number(0);
        record.amount = pool.Number(100);
        record.particleBendAmount = pool.Number(0);
        record.particlePositionAmount = pool.Number(100);
        record.size = pool.Number(10);
        record.sizeY = pool.Number(10);
        record.sizeZ = pool.Number(10);
        record.axisChoice = pool.Popup(2);
        record.feather = pool.Number(0);
        record.invert = pool.Checkbox(false);
        for (ExternalParam** p : {&record.orientationX, &record.orientationY, &record.orientationZ})
            *p = pool.Number(0);
        // Noise: "Normal" everywhere, one octave, no displacement.
        record.turbulenceType = pool.Popup(1);
        record.turbulenceAxisChoice = pool.Popup(1);
        record.turbulenceAffect = pool.Popup(1);
        record.turbulenceOriginXY = pool.Point(0, 0);
        record.turbulenceOriginZ = pool.Number(0);
        record.turbulencePosition = pool.Number(0);
        record.turbulenceFractalScale = pool.Number(100);
        record.turbulenceLevels = pool.Number(1);
        record.turbulenceAmplitude = pool.Number(50);
        record.turbulenceFrequency = pool.Number(15);
        record.turbulenceEvolution = pool.Number(0);
        record.turbulenceEvolutionSpeed = pool.Number(0);
        for (ExternalParam** p :
             {&record.turbulenceOffsetX, &record.turbulenceOffsetY, &record.turbulenceOffsetZ})
            *p = pool.Number(0);
        record.turbulenceSphereSize = pool.Number(100);
        record.turbulenceSphereFeather = pool.Number(0);
        record.copiesOrIterations = pool.Number(1);
        // Maps: Size XYZ, XY onto X, nearest texel, no layer.
        record.mapSizeType = pool.Popup(2);
        record.mapSourceLayer = pool.Layer(0);
        record.mapProjectionType = pool.Popup(1);
        record.mapProjectionApply = pool.Popup(1);
        record.mapSampleQuality = pool.Popup(1);
        record.mapAffectOffset = pool.Number(0);
    }

    test_support::SimParamPool pool;
    SimForceData record;
};

// A surface of the given positions, without an object.
inline particles::quorvale_surface SurfaceOf(std::initializer_list<render::vec3> positions) {
    particles::quorvale_surface s;
    for (const render::vec3& p : positions) {
        particles::surface_point point;
        point.index = static_cast<std::int32_t>(s.points.size());
        point.position = p;
        s.points.push_back(point);
    }
    return s;
}

inline void ExpectNear(const render::vec3& a, const render::vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tolerance) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tolerance) << a << " vs " << b;
}

// A 10 x 10 grid of quads in the XY plane from (-50, -50) to (50, 50), z = `z`.
inline obj_reader::object Grid(float z = 0.0f) {
    obj_reader::object o;
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i)
            o.positions.push_back({-50.0f + 10.0f * float(i), -50.0f + 10.0f * float(j), z});
    o.material_starts = {0};
    o.face_starts = {0};
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            const int a = j * 11 + i;
            for (int c : {a, a + 1, a + 12, a + 11})
                o.triplets.push_back({c, -1, -1});
            o.face_starts.push_back(static_cast<std::int32_t>(o.triplets.size()));
        }
    o.material_starts.push_back(o.face_count());
    o.materials = {"default"};
    return o;
}

} // namespace deform_test
