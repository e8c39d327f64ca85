#include "simulation/emission/emitter_generator.h"

emitter_generator::emitter_generator() = default;

emitter_generator::~emitter_generator() = default;

// Least behaviour until the per-step evaluation lands: no rate, nothing evaluated.
double emitter_generator::evaluate_param(float) {
    return 0.0;
}

void emitter_generator::generate(float, float) {}
