// Stand-ins for the emitter generator's per-step operations, linked only while the tree has none.
#include "simulation/emission/emitter_generator.h"

double emitter_generator::evaluate_param(float) {
    return 0.0;
}

void emitter_generator::generate(float t1, float t0) {
    this->t1 = t1;
    this->t0 = t0;
}
