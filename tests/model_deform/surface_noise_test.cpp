// The noise surface deformer against the four-dimensional noise it samples.
#include <gtest/gtest.h>

#include <functional>

#include "models/prepare/surface_noise.h"
#include "simulation/noise/quorvale_noise.h"
#include "tests/model_deform/deform_record.h"

namespace {

using deform_test::DeformRecord;
using deform_test::ExpectNear;
using deform_test::SurfaceOf;

// The noise the deformer samples with DeformRecord's settings ("Noise Scale" 100, offsets 0, one
// octave, amplitude 0.5, frequency 0.15, time 0), at p / 10 shifted by `channel`.
float NoiseAt(const render::vec3& p, float channel = 0.0f) {
    // "Noise Scale" 100 divides the position by 10, and channel is added to x, y and z alike.
    // Channels 0, 1.242 and 2.983 give the values called N1, N2 and N3 below.
    return particles::quorvale_noise_xyzt(1.0f, 0.5f, 0.15f, p.x / 10.0f + channel, p.y / 10.0f + channel,
                                          p.z / 10.0f + channel, 0.0f);
}

const render::vec3 kPoints[] = {{3, 4, 5}, {-12, 7, 0.5f}, {40, -30, 22}};

// Starts from new copies of kPoints, so that results of different settings can be compared. The
// settings have to be in d before the call.
particles::quorvale_surface Deform(DeformRecord& d) {
    particles::quorvale_surface s = SurfaceOf({kPoints[0], kPoints[1], kPoints[2]});
    particles::surface_turb_manipulator(&d.record, s, 0.0f).deform_all();
    return s;
}

TEST(SurfaceNoise, DisplacementByKind) {
    // Displacement acts in two ways. Normal and Axis multiply the noise by it, so 0 leaves the
    // points alone. Spherical 2 adds it to the noise as a percentage, p * (displacement / 100 +
    // N1), so 0 still scales by N1.
    const struct {
        const char* name;
        int kind;
        float displacement;
        std::function<render::vec3(const render::vec3&)> expected;
    } cases[] = {
        {"Normal, displacement 0", 1, 0.0f, [](const render::vec3& p) { return p; }},
        {"Spherical, displacement 0", 2, 0.0f, [](const render::vec3& p) { return p; }},
        {"Axis, displacement 0", 4, 0.0f, [](const render::vec3& p) { return p; }},
        {"One Side, displacement 0", 5, 0.0f, [](const render::vec3& p) { return p; }},
        {"Spherical 2, displacement 0: scaled about the centre by N1", 3, 0.0f,
         [](const render::vec3& p) { return p * NoiseAt(p); }},
        {"Spherical 2, displacement 100: scaled by 1 + N1", 3, 100.0f,
         [](const render::vec3& p) { return p * (1.0f + NoiseAt(p)); }},
        {"Normal, displacement 10: by (N1, N2, N3)", 1, 10.0f,
         [](const render::vec3& p) {
             return p + render::vec3{NoiseAt(p), NoiseAt(p, 1.242f), NoiseAt(p, 2.983f)} * 10.0f;
         }},
        {"Axis X, displacement 10: x by N2", 4, 10.0f,
         [](const render::vec3& p) {
             // Axis takes the second channel although it moves one component only; N1 would give a
             // different x.
             return p + render::vec3{10.0f * NoiseAt(p, 1.242f), 0, 0};
         }},
        {"unknown kind", 6, 10.0f, [](const render::vec3& p) { return p; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeformRecord d(1);
        d.record.turbulenceType = d.pool.Popup(c.kind);
        d.record.turbulencePosition = d.pool.Number(c.displacement);
        const particles::quorvale_surface s = Deform(d);
        // The expected value is worked out from the undeformed point, because the noise is sampled
        // there and not at the moved position.
        for (int i = 0; i < 3; ++i)
            ExpectNear(s.points[std::size_t(i)].position, c.expected(kPoints[i]), 1e-4f);
    }
}

TEST(SurfaceNoise, SphereAffectAndScale) {
    {
        SCOPED_TRACE("affect 2, radius 20, feather 0: inside moves fully, at and beyond the radius never");
        DeformRecord d(1);
        d.record.turbulencePosition = d.pool.Number(10);
        d.record.turbulenceAffect = d.pool.Popup(2);
        d.record.turbulenceSphereSize = d.pool.Number(20);
        // The distances from the centre are sqrt(50) = 7.07, exactly 20 and about 54.6. The second
        // pins the boundary: a point on the radius counts as outside, and with feather 0 there is
        // no fade before it.
        particles::quorvale_surface s = SurfaceOf({{3, 4, 5}, {20, 0, 0}, {40, -30, 22}});
        particles::surface_turb_manipulator(&d.record, s, 0.0f).deform_all();
        const render::vec3 p{3, 4, 5};
        ExpectNear(s.points[0].position,
                   p + render::vec3{NoiseAt(p), NoiseAt(p, 1.242f), NoiseAt(p, 2.983f)} * 10.0f, 1e-4f);
        ExpectNear(s.points[1].position, {20, 0, 0}, 0.0f);
        ExpectNear(s.points[2].position, {40, -30, 22}, 0.0f);
    }
    {
        SCOPED_TRACE("\"Noise Scale\" 0 samples as 10");
        DeformRecord zero(1), ten(1);
        for (DeformRecord* d : {&zero, &ten})
            d->record.turbulencePosition = d->pool.Number(10);
        // A scale of 0 would leave a zero divisor for the sample position, so the deformer puts 10
        // in its place.
        zero.record.turbulenceFractalScale = zero.pool.Number(0);
        ten.record.turbulenceFractalScale = ten.pool.Number(10);
        const particles::quorvale_surface a = Deform(zero), b = Deform(ten);
        for (int i = 0; i < 3; ++i)
            ExpectNear(a.points[std::size_t(i)].position, b.points[std::size_t(i)].position, 0.0f);
        // Two surfaces that had not moved would also pass the comparison above; this rules that
        // out.
        EXPECT_NE(a.points[0].position.x, kPoints[0].x);
    }
}

// "Axis" on the normal loads the object's normals first; a point whose normal has no length stays.
TEST(SurfaceNoise, AxisOnTheNormal) {
    obj_reader::object o;
    o.positions = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {5, 5, 5}}; // the last in no face
    o.triplets = {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}};
    o.face_starts = {0, 3};
    DeformRecord d(1);
    d.record.turbulenceType = d.pool.Popup(4);
    d.record.turbulenceAxisChoice = d.pool.Popup(4);
    d.record.turbulencePosition = d.pool.Number(10);
    particles::quorvale_surface s;
    // attach links the object as well as loading its points. The deformer needs that link to load
    // the normals itself, since nothing here calls load_normals.
    s.attach(o);
    particles::surface_turb_manipulator(&d.record, s, 0.0f).deform_all();
    EXPECT_TRUE(s.has_normals);
    // The face (0, 1, 2) faces -z.
    const render::vec3 p{10, 0, 0};
    // The point moves by 10 * N2 along (0, 0, -1), hence the minus sign on z, while x and y keep
    // their values.
    ExpectNear(s.points[1].position, {10, 0, -10.0f * NoiseAt(p, 1.242f)}, 1e-5f);
    // No face uses this point, so its normal stays (0, 0, 0) and gives no direction to move in.
    ExpectNear(s.points[3].position, {5, 5, 5}, 0.0f);
}

} // namespace
