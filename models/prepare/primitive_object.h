#pragma once

#include "models/primitives/primitives.h"

class SimModelData;

namespace model_utils {

// Builds the model node's primitive into the object and closes it: the type (read at time 0)
// picks the box (bevelled from a bevel size of 0.01 on), sphere, plane, torus or cylinder; sizes,
// segment counts and the bevel are read at `time`. Any other type adds no geometry.
void build_primitive_object(generated_object& gen, const SimModelData& data, float time);

} // namespace model_utils
