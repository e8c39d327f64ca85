#include "simulation/physics/europa_engine.h"

namespace particles {

europa_engine::europa_engine(SimInfo& frame) : info(&frame) {}

europa_engine::~europa_engine() = default;

void europa_engine::reset() {}

} // namespace particles
