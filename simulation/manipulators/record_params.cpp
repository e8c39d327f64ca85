// The manipulator records' parameters that the list builders and the physics manipulators read.

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/manipulator.h"

namespace particles {

std::string record_name_filter(SimForceData* record) {
    if (record == nullptr || record->originNameFilter.param == nullptr)
        return {};
    return record->originNameFilter.GetTextValue(0.0f);
}

std::int32_t record_noise_type(SimForceData* record) {
    if (record == nullptr || record->noiseOrReplicaType == nullptr)
        return 0;
    return SimParamPopupAt(record->noiseOrReplicaType, 0.0f);
}

} // namespace particles
