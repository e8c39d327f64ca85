#include "simulation/textures/preflight_source_nodes.h"

void PreflightSourceNodes(SimInfo&, SimParticleData*) {}
