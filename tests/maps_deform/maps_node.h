#pragma once

// A Maps field record with its parameters for the maps tests, the curves it reads, a separate copy
// of a particle's random stream, and the writing of pixels into a frame of any depth.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/maps_deform.h"
#include "tests/support/sim_params.h"

namespace maps_test {

constexpr double kPi = 3.14159265358979323846;

// The popup values of the node's map controls.
enum Project { kX = 1, kY, kZ, kXY, kXZ, kYZ, kXYZ, kSphere, kUV };
enum Affect { kOpacity = 1, kSize, kColor, kPosition, kRotation, kTexture };
enum MapType { kGraph = 1, kColorType, kLayer };

// The next value in [0, 1) of a Park-Miller stream, kept apart from the code under test.
inline double NextUnit(std::uint32_t& state) {
    state = static_cast<std::uint32_t>(std::uint64_t(state) * 16807u % 2147483647u);
    return static_cast<double>(state - 1) / 2147483648.0;
}

// A Fields record of field type Maps: Graph, "Project:" X, "Apply Axis:" Sphere, "Affect:" Opacity,
// "Size Type:" Size XYZ with a 200-unit box on the origin, "Amount" 100, the affected "Size" and
// "Position" 100, no randomness, no layer, and a flat "Over Length" curve of 0.5.
struct MapsNode {
    MapsNode() {
        record.active = 1;
        record.subKind = particles::kSubKindFields;
        record.typeValue = 11;
        record.type = pool.Popup(11);
        record.originType = pool.Popup(1);
        record.positionXY = pool.Point(0, 0);
        record.positionZ = pool.Number(0);
        record.size = pool.Number(200);
        record.sizeY = pool.Number(200);
        record.sizeZ = pool.Number(200);
        record.amount = pool.Number(100);
        record.particleSizeAmount = pool.Number(100);
        record.particlePositionAmount = pool.Number(100);
        record.randomize = pool.Number(0);
        record.mapType = pool.Popup(kGraph);
        record.mapSizeType = pool.Popup(2);
        record.mapProjectionType = pool.Popup(kX);
        record.mapProjectionApply = pool.Popup(8);
        record.mapUseSelection = pool.Popup(kOpacity);
        record.mapAffectType = pool.Popup(1);
        record.mapTimeSample = pool.Popup(1);
        record.mapSampleQuality = pool.Popup(1);
        record.mapAffectOffset = pool.Number(0);
        record.mapSourceLayer = pool.Layer(0);
        FlatCurve(0.5f);
        curves->color_over_length.samples = {GR_ARGB{1, 0, 0, 0}};
        record.cachedParams = curves;
    }

    void FlatCurve(float v) {
        curves->over_length.varying = 0;
        curves->over_length.samples = {v};
    }
    // Sample i is i / 1000: the curve gives back its own coordinate (to the 1/1000 step).
    void RampCurve() {
        curves->over_length.varying = 1;
        curves->over_length.samples.clear();
        for (int i = 0; i < kCachedCurveEntries; ++i)
            curves->over_length.samples.push_back(static_cast<float>(i) / 1000.0f);
    }

    std::unique_ptr<particles::maps_deform_manipulator>
    Make(const SimRenderData& render, emitter_generator* generator = nullptr, float time = 0.0f) {
        return std::make_unique<particles::maps_deform_manipulator>(&record, render, generator, time);
    }

    test_support::SimParamPool pool;
    SimForceData record;
    std::shared_ptr<deform_cached_params> curves = std::make_shared<deform_cached_params>();
};

// A particle at `p` with state 7, size 10, colour (0.8, 0.2, 0.4, 0.6) and texture coordinates (0, 0).
inline particle_info ParticleAt(render::vec3 p) {
    particle_info q;
    q.random_state = 7;
    q.position = p;
    q.size = 10.0f;
    q.colour = {0.8f, 0.2f, 0.4f, 0.6f};
    q.phase = {0.0f, 0.0f};
    return q;
}

// Writes (alpha, red, green, blue), each in [0, 1], into pixel (x, y) of a view of the depth its
// flags give: 8 bits as round(v x 255), 16 bits as round(v x 32768), float as it is.
inline void PutPixel(const PF_LayerDef& view, int x, int y, float a, float r, float g, float b) {
    auto* row = static_cast<unsigned char*>(view.data) + std::ptrdiff_t(y) * view.rowbytes;
    const float argb[4] = {a, r, g, b};
    for (int c = 0; c < 4; ++c) {
        if (view.world_flags & PF_WorldFlag_FLOAT)
            reinterpret_cast<float*>(row)[x * 4 + c] = argb[c];
        else if (view.world_flags & PF_WorldFlag_DEEP)
            reinterpret_cast<std::uint16_t*>(row)[x * 4 + c] =
                static_cast<std::uint16_t>(std::lround(argb[c] * 32768.0f));
        else
            row[x * 4 + c] = static_cast<unsigned char>(std::lround(argb[c] * 255.0f));
    }
}

// The value a depth stores for v and reads back: the quantisation of PutPixel.
inline float Stored(int pixel_kind, float v) {
    if (pixel_kind == 1)
        return static_cast<float>(std::lround(v * 255.0f)) / 255.0f;
    if (pixel_kind == 2)
        return static_cast<float>(std::lround(v * 32768.0f)) / 32768.0f;
    return v;
}

} // namespace maps_test
