#include "simulation/emission/emitter_generator.h"

emitter_generator::emitter_generator() = default;

emitter_generator::~emitter_generator() = default;
