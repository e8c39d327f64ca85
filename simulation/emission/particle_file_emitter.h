#pragma once

// The file emitter: particles taken from a particle table (simulation/particle_io) instead of being
// emitted. Every file particle becomes a disc at the file position x 100, with an opacity from its
// density and a colour from the particle node's gradient by its temperature. No emitter dispatch
// reaches it; it is called as a unit.

#include <string>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"

class SimEmitterData;
class SimParticleData;
class SimForceData;
class SimBundle;
struct SimRenderData;
struct Quorvale_Light;

// Appends one particle per file particle, in file order (random state 1, position x 100, colour
// (max(density / 7, 0), 1, 1, 1), phase x = temperature), and writes the file's temperature range.
// A file that cannot be read, or lacks one of the float attributes "position" (3 components),
// "temperature" and "density" (1 each), appends nothing, leaves the range as it was and returns
// false, with the reason in `error` (also written to the standard error stream).
bool GenerateParticlesFromFile(const char* path, std::vector<particle_info>& out, float& min_temperature,
                               float& max_temperature, std::string* error = nullptr);

// Reads the emitter's particle file and appends every k-th of its particles (k the emitter's rate at
// time 0, at least 1) to `out`, coloured from the particle node's gradient by temperature, sized
// and faded by the node's size and opacity, and projected through `camera`. The second time, the
// forces, lights, bundle, nested switch and render data are not read.
void generate_particles_file(double time, double unused_time, const render::matrix& camera, double size_scale,
                             SimEmitterData& emitter, SimParticleData& particle,
                             const std::vector<SimForceData*>* forces, std::vector<particle_info>& out,
                             const std::vector<Quorvale_Light>* lights, SimBundle* bundle, bool nested,
                             SimRenderData* render);
