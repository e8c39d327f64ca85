/*
 * Loads particles from a particle table and turns them into projected particles in two stages. The
 * first stage validates the table and appends one world-space record per row, parking the
 * temperature in phase.x and the density in alpha, and returns the temperature range. The second
 * stage walks those records with a stride, colours them by their place in that range, fills in the
 * drawing fields and projects them. The range has to be known for the whole table before the first
 * colour lookup, hence the intermediate vector.
 */
#include "simulation/emission/particle_file_emitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/caches/param_cache.h"
#include "simulation/maths/colour.h"
#include "simulation/particle_io/particle_table.h"

namespace {

// The stride of the file particles: the rate truncated toward zero; below 1 (or NaN) every particle.
std::size_t stride_of(float rate) {
    // The negated test also catches NaN, which fails every ordered comparison. A stride of 0 would
    // keep the sampling loop from advancing.
    if (!(rate >= 1.0f))
        return 1;
    // The literal rounds to 2^31 as a float, so a rate that gets past this test fits the int32
    // conversion below; 3.9 gives 3.
    if (rate >= 2147483647.0f)
        return 2147483647u;
    return static_cast<std::size_t>(static_cast<std::int32_t>(rate));
}

} // namespace

bool GenerateParticlesFromFile(const char* path, std::vector<particle_info>& out, float& min_temperature,
                               float& max_temperature, std::string* error) {
    std::string reason;
    std::unique_ptr<particle_io::particle_table> table;
    if (path == nullptr)
        reason = "no file";
    else
        table = particle_io::read(path, reason);

    particle_io::attribute position, temperature, density;
    if (table) {
        // Pairs each required attribute with its component count and destination. The loop stops
        // at the first mismatch, so the reason names that one.
        const struct {
            const char* name;
            std::int32_t count;
            particle_io::attribute* into;
        } wanted[] = {{"position", 3, &position}, {"temperature", 1, &temperature}, {"density", 1, &density}};
        for (const auto& w : wanted) {
            if (!table->attribute_info(w.name, *w.into)) {
                reason = std::string("it has no \"") + w.name + "\" attribute";
                break;
            }
            if (w.into->type != particle_io::attribute_type::floating || w.into->count != w.count) {
                reason =
                    std::string("its \"") + w.name + "\" attribute is not float " + std::to_string(w.count);
                break;
            }
        }
        // An opened table that fails validation is released and dropped here, so that it meets the
        // failed read in the branch below.
        if (!reason.empty()) {
            table->release();
            table.reset();
        }
    }
    if (!table) {
        const std::string message = std::string("the particle file \"") + (path != nullptr ? path : "") +
                                    "\" is unreadable: " + reason;
        std::fprintf(stderr, "Quorvale: %s\n", message.c_str());
        if (error != nullptr)
            *error = message;
        return false;
    }

    // The bounds start inverted so that ordinary temperatures replace both. A table without
    // particles still succeeds and hands back this inverted range, which the caller's range > 0
    // test turns away.
    float lo = 1000000.0f;
    float hi = -1000000.0f;
    out.reserve(out.size() + table->particle_count());
    for (auto it = table->begin(); it != table->end(); ++it) {
        const float* p = it.floats(position);
        const float t = *it.floats(temperature);
        const float d = *it.floats(density);
        particle_info particle;
        particle.random_state = 1;
        particle.position = {p[0] * 100.0f, p[1] * 100.0f, p[2] * 100.0f};
        // The first component is alpha: density 3.5 gives 0.5. There is no upper limit here, so
        // density 14 gives 2.
        particle.colour = {std::max(d / 7.0f, 0.0f), 1.0f, 1.0f, 1.0f};
        particle.phase.x = t;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
        out.push_back(particle);
    }
    table->release();
    min_temperature = lo;
    max_temperature = hi;
    if (error != nullptr)
        error->clear();
    return true;
}

void generate_particles_file(double time, double, const render::matrix& camera, double size_scale,
                             SimEmitterData& emitter, SimParticleData& particle,
                             const std::vector<SimForceData*>*, std::vector<particle_info>& out,
                             const std::vector<Quorvale_Light>*, SimBundle*, bool, SimRenderData*) {
    const std::string path = emitter.emitterFile.GetFilePath(0.0f);
    std::vector<particle_info> file_particles;
    float tmin = 0.0f, tmax = 0.0f;
    if (!GenerateParticlesFromFile(path.c_str(), file_particles, tmin, tmax))
        return;

    const std::int32_t transfer = SimParamPopupAt(particle.transferMode, static_cast<float>(time));
    cached_color_curve gradient;
    sample_color_graph_table(gradient, particle.colourOverLife);
    // Rate, size and opacity are taken at time 0, while the transfer mode above follows the
    // requested time.
    const std::size_t stride = stride_of(SimParamNumberAt(emitter.rate, 0.0f));
    const float size = SimParamNumberAt(particle.size, 0.0f);
    const float opacity = SimParamNumberAt(particle.opacity, 0.0f) / 100.0f;

    // All temperatures equal: no range to spread the gradient over, entry 0.
    const float range = tmax - tmin;
    // Guards the division by range as well as the table index. A gradient of another size also
    // falls back to entry 0.
    const bool spread =
        gradient.samples.size() == static_cast<std::size_t>(kSimGraphTableSize) && range > 0.0f;

    const auto& m = camera.m;
    for (std::size_t i = 0; i < file_particles.size(); i += stride) {
        particle_info p = file_particles[i];
        if (!gradient.samples.empty()) {
            const GR_ARGB& c =
                gradient
                    .samples[spread ? static_cast<std::size_t>(SimGraphTableIndex((p.phase.x - tmin) / range))
                                    : 0];
            p.colour.red = c.r;
            p.colour.green = c.g;
            p.colour.blue = c.b;
        }
        // The gradient replaced red, green and blue but left the density alpha: density 3.5 at
        // opacity 50 ends at 0.25.
        p.colour.alpha *= opacity;
        p.size = size;
        p.softness = 0.5f;
        p.discard = 0;
        p.shadow_copy = 0;
        p.transfer_mode = transfer;
        p.shape_kind = 0;
        // A practically transparent particle is flagged but still appended.
        if (p.colour.alpha <= 1e-5f)
            p.drawn_as_model = 1;

        const render::vec3 w = p.position;
        // The world position must be saved before the projected one overwrites it below.
        p.world_position = w;
        const float x = m[0][0] * w.x + m[0][1] * w.y + m[0][2] * w.z + m[0][3];
        const float y = m[1][0] * w.x + m[1][1] * w.y + m[1][2] * w.z + m[1][3];
        const float z = m[2][0] * w.x + m[2][1] * w.y + m[2][2] * w.z + m[2][3];
        const float h = m[3][0] * w.x + m[3][1] * w.y + m[3][2] * w.z + m[3][3];
        p.position = {x / h, y / h, z};
        // The size shrinks by the same divisor as x and y: size 10 at h = 2 and scale 1 becomes 5.
        p.size = static_cast<float>(p.size / h * size_scale);
        out.push_back(p);
    }
}
