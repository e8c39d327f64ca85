#pragma once

// The material node's record: the surface settings the renderer reads from a material bundle. The
// node binds every member through an out-pointer, so a re-created parameter updates it.

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"

class SimMaterialData : public SimParentData {
public:
    SimMaterialData() = default;
    SimMaterialData(const SimMaterialData&) = default;
    SimMaterialData& operator=(const SimMaterialData&) = default;
    ~SimMaterialData() override = default;

    ExternalParam* materialIdNumber = nullptr;
    ExternalParam* diffuseMapLayer = nullptr;
    ExternalParam* bumpMapLayer = nullptr;
    ExternalParam* diffuseColour = nullptr;
    ExternalParam* diffuseAmount = nullptr;
    ExternalParam* diffuseMapOpacity = nullptr;
    ExternalParam* diffuseMixAmount = nullptr;
    ExternalParam* furtherSetting10 = nullptr; // controls index 10
    ExternalParam* furtherSetting25 = nullptr; // controls index 25
    ExternalParam* furtherSetting17 = nullptr; // controls index 17
    ExternalParam* furtherSetting21 = nullptr; // controls index 21
    ExternalParam* glossMapLayer = nullptr;
    ExternalParam* reflectionMapLayer = nullptr;
    ExternalParam* textureTime = nullptr;
    ExternalParam* materialType = nullptr;
    ExternalParam* transparentOpacity = nullptr;
    ExternalParam* transparentMix = nullptr;
};
