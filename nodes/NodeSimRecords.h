#pragma once

// Simulation records of the node kinds that are not shared with the node bases (SimParentData,
// SimForceData and SimFlowData are in Quorvale_panel/AE/records/QuorvaleNodeSimData.h); each kind's record
// lives in nodes/records/.

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "nodes/records/SimMaterialData.h"
#include "nodes/records/SimPhysicsParamsData.h"
