#pragma once

// The particle node's texture-layer set, cached for the frame into the render settings'
// particle_texture_caches.

class SimParticleData;
struct SimInfo;

// Once per bundle and frame. Texture-layer sets are not part of this build yet: nothing is cached.
void PreflightSourceNodes(SimInfo& info, SimParticleData* particle);
