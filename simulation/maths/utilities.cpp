/*
 * Independent helpers that share no state: results go to the return value or an output argument.
 * Unusable input ends a call early, so a null matrix, emitter or pixel pointer is tolerated, and a
 * particle reported as dropped keeps its opacity unchanged.
 */
#include "simulation/maths/utilities.h"

#include <cmath>
#include <cstring>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/matrix/GR_Matrix.h"
#include "nodes/records/SimEmitterParticleData.h"

namespace {

PF_FloatMatrix identity3() {
    PF_FloatMatrix m{};
    m.mat[0][0] = m.mat[1][1] = m.mat[2][2] = 1.0;
    return m;
}

float length(const render::vec3& v) {
    return std::sqrt(render::dot(v, v));
}

} // namespace

void Transform_matrix_b(PF_FloatMatrix* out, double x, double y, double scale_x, double scale_y,
                        double angle_degrees, int width, int height) {
    if (out == nullptr)
        return;
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    PF_FloatMatrix m = identity3();
    if (scale_x != 1.0 || scale_y != 1.0) {
        m.mat[0][0] = scale_x;
        m.mat[1][1] = scale_y;
        // This shift keeps the centre fixed while scaling: with width 200 and scale_x 0.5 it is
        // 50, and the centre's 100 maps to 100 * 0.5 + 50 = 100.
        m.mat[2][0] = (1.0 - scale_x) * cx;
        m.mat[2][1] = (1.0 - scale_y) * cy;
    }
    if (angle_degrees != 0.0) {
        const double a = angle_degrees * 0.017453292519943295;
        const double c = std::cos(a);
        const double s = std::sin(a);
        PF_FloatMatrix r = identity3();
        r.mat[0][0] = c;
        r.mat[0][1] = s;
        r.mat[1][0] = -s;
        r.mat[1][1] = c;
        r.mat[2][0] = cx * (1.0 - c) + cy * s;
        r.mat[2][1] = cy * (1.0 - c) - cx * s;
        ConcatMatrix3x3(r, m);
    }
    if (x != 0.0 || y != 0.0) {
        PF_FloatMatrix t = identity3();
        // The earlier steps leave the centre at (cx, cy), so this difference alone carries it to
        // (x, y).
        t.mat[2][0] = x - cx;
        t.mat[2][1] = y - cy;
        ConcatMatrix3x3(t, m);
    }
    *out = m;
}

bool clip_particles(particle_info& particle, float near, float near_fade, float far, float far_fade) {
    float depth = 0.0f;
    if (particle.shape_kind == 0) {
        depth = particle.position.z;
    } else if (particle.shape_kind >= 1 && particle.shape_kind <= 3) {
        depth = particle.corners[0].z;
        for (const render::vec3& c : particle.corners)
            depth = c.z < depth ? c.z : depth;
    } else {
        return true;
    }
    // The negated test also drops a particle whose depth is NaN.
    if (!(depth > near && depth < far))
        return true;
    // With near 10 and near_fade 20, depth 15 gives 0.5. Depth already exceeds near here, so the
    // near branch is taken only when near_fade does too, and its divisor is positive.
    float factor = 1.0f;
    if (depth <= near_fade)
        factor = (depth - near) / (near_fade - near);
    else if (particle.position.z >= far_fade)
        factor = far_fade != far ? (depth - far) / (far_fade - far) : 0.0f;
    // A quad's centre can lie past far_fade while its nearest corner does not: far 100, far_fade
    // 80 and depth 70 give 1.5, cut to 1.
    factor = factor > 0.0f ? (factor < 1.0f ? factor : 1.0f) : 0.0f;
    particle.colour.alpha *= factor;
    return false;
}

render::vec3 getRelativeCoord(float a, float b) {
    const float sb = std::sin(b);
    return {std::cos(b), std::cos(a) * sb, std::sin(a) * sb};
}

double particle_distributon_select(SimEmitterData* emitter) {
    ExternalParam* direction = emitter != nullptr ? emitter->direction : nullptr;
    if (direction == nullptr)
        return -1.0;
    switch (SimParamPopupAt(direction, 0.0f)) {
    case 2:
    case 3:
        return 0.0;
    default:
        return -1.0;
    }
}

bool Points_to_smooth_bezier(const std::vector<render::vec3>& points, std::vector<render::vec3>& out,
                             float t) {
    // This happens before the points are read, so the two arguments must be different vectors.
    out.clear();
    const std::size_t n = points.size();
    if (n < 2)
        return false;
    // Two points for each end and three for each inner one: 4 + 3(n - 2).
    out.reserve(3 * n - 2);
    out.push_back(points[0]);
    out.push_back(points[0] + (points[1] - points[0]) * t);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const render::vec3& p = points[i];
        const render::vec3 span = points[i + 1] - points[i - 1];
        const float span_length = length(span);
        const render::vec3 d = span_length > 0.0f ? span * (1.0f / span_length) : render::vec3{};
        // Both handles lie along d, which keeps the joint smooth, but each takes its length from
        // its own side: x positions 0, 1, 4 with t = 0.5 put them at 0.5 and 2.5.
        out.push_back(p - d * (t * length(p - points[i - 1])));
        out.push_back(p);
        out.push_back(p + d * (t * length(points[i + 1] - p)));
    }
    out.push_back(points[n - 1] - (points[n - 1] - points[n - 2]) * t);
    out.push_back(points[n - 1]);
    return true;
}

void draw_circle_8bpc_a(std::uint8_t* pixels, std::int64_t row_bytes, int width, int rows) {
    if (pixels == nullptr || width <= 0)
        return;
    // Bytes between the end of a row's pixels and the next row stay untouched.
    for (int y = 0; y < rows; ++y)
        std::memset(pixels + y * row_bytes, 0, static_cast<std::size_t>(width) * 4);
}
