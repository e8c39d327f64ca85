#pragma once

// The physics-parameters node's second record: its eleven parameters, all bound by the node.

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"

class SimPhysicsParamsData : public SimParentData {
public:
    SimPhysicsParamsData() = default;
    SimPhysicsParamsData(const SimPhysicsParamsData&) = default;
    SimPhysicsParamsData& operator=(const SimPhysicsParamsData&) = default;
    ~SimPhysicsParamsData() override = default;

    ExternalParam* physicsType = nullptr;
    ExternalParam* simulatedObjectType = nullptr;
    ExternalParam* group = nullptr;
    ExternalParam* massFactor = nullptr;
    ExternalParam* friction = nullptr;
    ExternalParam* bounce = nullptr;
    ExternalParam* damping = nullptr;
    ExternalParam* dampingOfForces = nullptr;
    ExternalParam* randomize = nullptr;
    ExternalParam* axis = nullptr;
    ExternalParam* sleepUntilHit = nullptr;
};
