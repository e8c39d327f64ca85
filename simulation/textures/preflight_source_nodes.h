#pragma once

// The particle node's texture-layer set, cached for the frame into the render settings'
// particle_texture_caches.

class SimParticleData;
struct SimInfo;

// Once per bundle and frame: empties the particle record's texture indices (textureLayerSet); then,
// when an override node gave the record the extra parameter "particle_texture_layer_set", appends
// one cache entry per layer ID of that parameter's list (filled at time 0 unless the ID is 0), and
// the entry's position to the texture indices when the layer could be read.
void PreflightSourceNodes(SimInfo& info, SimParticleData* particle);
