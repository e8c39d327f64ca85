#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/memory/GR_MemManagedClass.h"
#include "framework/memory/MemManagedVector.h"

class ExternalParam;
// The per-frame curve caches live in the simulation (simulation/caches/param_cache.h); records hold
// them through shared pointers to these declarations.
class param_cache_base;

// A named reference to a controls parameter that a node adds to another node's record (an override
// node feeding a node); readers look the entries up by name.
struct SimExtraParamsPair {
    char name[64];        // up to 63 characters and the terminating zero
    ExternalParam* param; // not owned
};
static_assert(sizeof(SimExtraParamsPair) == 72, "an extra-parameter entry is 72 bytes");

// Base of every node's simulation record. The record is a member of its node; render bundles point at
// it and never own it. The kinds' records (emitter, particle, model, material, physics parameters)
// live in nodes/ (NodeSimRecords.h, records/); the two that the node bases embed live here. Records
// copy member by member: parameter references, flags, lists and the shared cache pointer.
class SimParentData : public GR_MemManagedClass {
public:
    SimParentData() = default;
    SimParentData(const SimParentData& other) = default;
    SimParentData& operator=(const SimParentData& other) = default;
    virtual ~SimParentData() = default;

    // The entry named `name` (compared in full, at most 63 characters), or null.
    const SimExtraParamsPair* FindExtraParam(const char* name) const {
        if (name == nullptr)
            return nullptr;
        for (const SimExtraParamsPair& pair : extraParams)
            if (std::strncmp(pair.name, name, sizeof pair.name) == 0)
                return &pair;
        return nullptr;
    }
    // Appends an entry; a name longer than 63 characters is cut to 63.
    void AddExtraParam(const char* name, ExternalParam* param) {
        SimExtraParamsPair pair{};
        if (name != nullptr)
            std::strncpy(pair.name, name, sizeof pair.name - 1);
        pair.param = param;
        extraParams.push_back(pair);
    }

    // Set at simulation set-up: the controls effect is active and the node itself is active.
    std::uint8_t active = 0;
    // The show flag (in an emitter's record: its display particles are made), set by the render job
    // from the helpers switch; and a third flag, the selected state of the node's box, only copied.
    std::uint8_t showHelpers = 0;
    std::uint8_t selected = 0;
    // Emptied by bundling at the start of every build.
    MemManagedVector<SimExtraParamsPair> extraParams;
};

// The record of every manipulator kind: after the base, the manipulator sub-kind (2 force, 3 field,
// 4 replica, 5 transform, 6 turbulence, 7 shading, 8 motion, 9 model deform, 10 physics forces,
// 11 physics parameters; 0 the replicator) and the type value the per-frame cache copies at time 0.
class SimForceData : public SimParentData {
public:
    SimForceData() = default;
    SimForceData(const SimForceData& other) = default;
    SimForceData& operator=(const SimForceData& other) = default;
    ~SimForceData() override = default;

    std::int32_t subKind = 0;
    std::int32_t typeValue = 0;

    // The controls parameters, each bound by the kinds that read it (nodes/tables/
    // NodeRecordBindings.cpp); a member no kind of the node binds stays null. Graphs, texts and file
    // paths are sampled parameters (SimParams.h) that keep their table or text across frames.
    ExternalParam* gravity = nullptr;
    ExternalParam* gravityRandomness = nullptr;
    ExternalParam* windX = nullptr;
    ExternalParam* windY = nullptr;
    ExternalParam* windZ = nullptr;
    ExternalParam* airDensity = nullptr;
    ExternalParam* spin = nullptr;
    ExternalParam* spinFrequency = nullptr;
    ExternalParam* spinResistance = nullptr;
    SimParamLineGraph windAndSpinOverLife;
    ExternalParam* type = nullptr;
    ExternalParam* positionXY = nullptr;
    ExternalParam* positionZ = nullptr;
    ExternalParam* originType = nullptr;
    SimParamTextBox originNameFilter;
    ExternalParam* size = nullptr;
    ExternalParam* sizeY = nullptr;
    ExternalParam* sizeZ = nullptr;
    ExternalParam* invert = nullptr;
    ExternalParam* amount = nullptr;
    ExternalParam* particleSizeAmount = nullptr;
    ExternalParam* particlePositionAmount = nullptr;
    ExternalParam* particleColourAmount = nullptr;
    ExternalParam* particleOpacityAmount = nullptr;
    ExternalParam* particleBlurAmount = nullptr;
    ExternalParam* particleTwistAmount = nullptr;
    ExternalParam* particleTwistDistance = nullptr;
    ExternalParam* rotationAxisOrSpiralType = nullptr;
    ExternalParam* rotationAmountOrSpiralAmount = nullptr;
    ExternalParam* spiralAmountBySize = nullptr;
    ExternalParam* axisChoice = nullptr;
    ExternalParam* particleBendAmount = nullptr;
    ExternalParam* particleStretchAmount = nullptr;
    ExternalParam* particleTwisterAmount = nullptr;
    SimParamLineGraph amountOverLife;
    ExternalParam* randomize = nullptr;
    ExternalParam* particleColour = nullptr;
    ExternalParam* feather = nullptr;
    ExternalParam* rotateX = nullptr;
    ExternalParam* rotateY = nullptr;
    ExternalParam* rotateZ = nullptr;
    ExternalParam* scaleX = nullptr;
    ExternalParam* scaleY = nullptr;
    ExternalParam* scaleZ = nullptr;
    ExternalParam* orientationX = nullptr;
    ExternalParam* orientationY = nullptr;
    ExternalParam* orientationZ = nullptr;
    ExternalParam* projectionType = nullptr;
    ExternalParam* modelPositionXY = nullptr;
    ExternalParam* modelPositionZ = nullptr;
    ExternalParam* modelAngleX = nullptr;
    ExternalParam* modelAngleY = nullptr;
    ExternalParam* modelAngleZ = nullptr;
    ExternalParam* modelSize = nullptr;
    SimParamFilePath modelFile;
    ExternalParam* modelSnapToCentre = nullptr;
    ExternalParam* modelNormalizeToSize = nullptr;
    ExternalParam* affectArea = nullptr;
    ExternalParam* turbulenceType = nullptr;
    ExternalParam* turbulenceAxisChoice = nullptr;
    ExternalParam* turbulenceAffect = nullptr;
    ExternalParam* turbulenceApplyType = nullptr;
    ExternalParam* turbulenceRandomize = nullptr;
    ExternalParam* turbulenceOriginXY = nullptr;
    ExternalParam* turbulenceOriginZ = nullptr;
    ExternalParam* turbulencePosition = nullptr;
    ExternalParam* turbulenceScale = nullptr;
    ExternalParam* turbulenceColour = nullptr;
    ExternalParam* turbulenceOpacity = nullptr;
    ExternalParam* turbulenceRotation = nullptr;
    SimParamLineGraph turbulenceOverLife;
    ExternalParam* turbulenceAmplitude = nullptr;
    ExternalParam* turbulenceFractalScale = nullptr;
    ExternalParam* turbulenceLevels = nullptr;
    ExternalParam* turbulenceFrequency = nullptr;
    ExternalParam* turbulenceEvolution = nullptr;
    ExternalParam* turbulenceEvolutionSpeed = nullptr;
    ExternalParam* turbulenceOffsetX = nullptr;
    ExternalParam* turbulenceOffsetY = nullptr;
    ExternalParam* turbulenceOffsetZ = nullptr;
    ExternalParam* turbulenceSphereSize = nullptr;
    ExternalParam* turbulenceSphereFeather = nullptr;
    ExternalParam* noiseOrReplicaType = nullptr;
    ExternalParam* replicaOriginXY = nullptr;
    ExternalParam* replicaOriginZ = nullptr;
    ExternalParam* replicaOffsetX = nullptr;
    ExternalParam* replicaOffsetY = nullptr;
    ExternalParam* replicaOffsetZ = nullptr;
    ExternalParam* copiesOrIterations = nullptr;
    ExternalParam* replicaDensity = nullptr;
    ExternalParam* linkAgeToCopies = nullptr;
    ExternalParam* replicaRotateX = nullptr;
    ExternalParam* replicaRotateY = nullptr;
    ExternalParam* replicaRotateZ = nullptr;
    ExternalParam* replicaScaleX = nullptr;
    ExternalParam* replicaScaleY = nullptr;
    ExternalParam* replicaScaleZ = nullptr;
    ExternalParam* offsetPosition = nullptr;
    ExternalParam* offsetAngle = nullptr;
    ExternalParam* offsetOpacity = nullptr;
    ExternalParam* offsetColour = nullptr;
    ExternalParam* innerRotateX = nullptr;
    ExternalParam* innerRotateY = nullptr;
    ExternalParam* innerRotateZ = nullptr;
    ExternalParam* pathOffset = nullptr;
    ExternalParam* affectOrOffsetUsing = nullptr;
    ExternalParam* offsetTextureType = nullptr;
    ExternalParam* offsetTextureFrames = nullptr;
    ExternalParam* pathOffsetPath = nullptr;
    SimParamColorGraph colourOverPath;
    SimParamLineGraph opacityOverPath;
    SimParamLineGraph sizeOverPath;
    SimParamLineGraph colourMixOverLife;
    ExternalParam* gridX = nullptr;
    ExternalParam* gridY = nullptr;
    ExternalParam* gridZ = nullptr;
    ExternalParam* gridSizeX = nullptr;
    ExternalParam* gridSizeY = nullptr;
    ExternalParam* gridSizeZ = nullptr;
    ExternalParam* gridFull = nullptr;
    ExternalParam* sphereSize = nullptr;
    ExternalParam* sphereSegmentsX = nullptr;
    ExternalParam* sphereSegmentsY = nullptr;
    ExternalParam* sphereSizeX = nullptr;
    ExternalParam* sphereSizeY = nullptr;
    ExternalParam* sphereSizeZ = nullptr;
    ExternalParam* sphereOrientToCentre = nullptr;
    ExternalParam* sphereFull = nullptr;
    ExternalParam* sourceOpacity = nullptr;
    SimParamTextBox pathNameFilter;
    ExternalParam* cornersSubType = nullptr;
    ExternalParam* cornersMaximum = nullptr;
    ExternalParam* cornersRandom = nullptr;
    ExternalParam* curlAxis = nullptr;
    ExternalParam* curlAmplitude = nullptr;
    ExternalParam* curlScale = nullptr;
    ExternalParam* curlStep = nullptr;
    ExternalParam* curlLevels = nullptr;
    ExternalParam* curlFrequency = nullptr;
    ExternalParam* curlEvolution = nullptr;
    ExternalParam* curlEvolutionSpeed = nullptr;
    ExternalParam* curlOffsetX = nullptr;
    ExternalParam* curlOffsetY = nullptr;
    ExternalParam* curlOffsetZ = nullptr;
    ExternalParam* extraCopiesRandom = nullptr;
    ExternalParam* extraCopiesTrim = nullptr;
    ExternalParam* extraChance = nullptr;
    ExternalParam* extraOriginType = nullptr;
    ExternalParam* extraRandomScale = nullptr;
    ExternalParam* extraRandomRotation = nullptr;
    ExternalParam* extraRandomPosition = nullptr;
    ExternalParam* extraRandomOpacity = nullptr;
    SimParamLineGraph extraEmitterSizeOverPath;
    SimParamLineGraph trimReplicatesOverLife;
    SimParamLineGraph replicatesOverLife;
    ExternalParam* randomType = nullptr;
    ExternalParam* extraFlip = nullptr;
    ExternalParam* extraDoNotRotate = nullptr;
    ExternalParam* extraReseed = nullptr;
    ExternalParam* extraSeed = nullptr;
    ExternalParam* facesOn = nullptr;
    ExternalParam* renderParticles = nullptr;
    ExternalParam* facesSize = nullptr;
    ExternalParam* skipFaces = nullptr;
    ExternalParam* replicateLastOnly = nullptr;
    ExternalParam* applyToSource = nullptr;
    ExternalParam* anchorXY = nullptr;
    ExternalParam* anchorZ = nullptr;
    ExternalParam* transformX = nullptr;
    ExternalParam* transformY = nullptr;
    ExternalParam* transformZ = nullptr;
    ExternalParam* transformRotateX = nullptr;
    ExternalParam* transformRotateY = nullptr;
    ExternalParam* transformRotateZ = nullptr;
    ExternalParam* transformScaleX = nullptr;
    ExternalParam* transformScaleY = nullptr;
    ExternalParam* transformScaleZ = nullptr;
    ExternalParam* scaleParticles = nullptr;
    ExternalParam* opacityParticles = nullptr;
    ExternalParam* lightsOn = nullptr;
    SimParamTextBox lightsNameFilter;
    ExternalParam* ambient = nullptr;
    ExternalParam* diffuse = nullptr;
    ExternalParam* specular = nullptr;
    ExternalParam* specularShininess = nullptr;
    ExternalParam* reflectionLayer = nullptr;
    ExternalParam* reflectionOpacity = nullptr;
    SimParamLineGraph mapValueOverLength;
    SimParamColorGraph mapColourOverLength;
    ExternalParam* mapProjectionType = nullptr;
    ExternalParam* mapProjectionApply = nullptr;
    ExternalParam* mapAffectType = nullptr;
    ExternalParam* mapSampleQuality = nullptr;
    ExternalParam* mapType = nullptr;
    ExternalParam* mapUseSelection = nullptr;
    ExternalParam* mapSourceLayer = nullptr;
    ExternalParam* mapSizeType = nullptr;
    ExternalParam* mapTimeSample = nullptr;
    ExternalParam* mapAffectOffset = nullptr;
    ExternalParam* motionType = nullptr;
    ExternalParam* motionSetting80 = nullptr;
    ExternalParam* motionSetting81 = nullptr;
    ExternalParam* motionOriginXY = nullptr;
    ExternalParam* motionOriginZ = nullptr;
    SimParamTextBox motionNameFilter;
    ExternalParam* motionOrientX = nullptr;
    ExternalParam* motionOrientY = nullptr;
    ExternalParam* motionOrientZ = nullptr;
    ExternalParam* motionOffsetX = nullptr;
    ExternalParam* motionOffsetY = nullptr;
    ExternalParam* motionOffsetZ = nullptr;
    ExternalParam* pathSpeed = nullptr;
    ExternalParam* pathSpeedRandom = nullptr;
    ExternalParam* delayRandomness = nullptr;
    ExternalParam* motionAmplitude = nullptr;
    ExternalParam* motionFrequency = nullptr;
    ExternalParam* motionDecay = nullptr;
    ExternalParam* motionRandomness = nullptr;
    SimParamLineGraph motionOverLife;
    ExternalParam* bounceTime = nullptr;
    ExternalParam* maximumDelay = nullptr;
    ExternalParam* motionSetting82 = nullptr;
    ExternalParam* bounceSetPosition = nullptr;
    ExternalParam* bounceSetScale = nullptr;
    ExternalParam* maximumDelayPercent = nullptr;
    ExternalParam* bounceRandomness = nullptr;
    ExternalParam* pathOrientation = nullptr;

    // Last member: the node's per-frame curve cache (force_cached_params, deform_cached_params,
    // repeater_cached_params, turbulence_cached_params, motion_cached_params or phys_cached_params,
    // by sub-kind); empty until the simulation makes it. Copies share it.
    std::shared_ptr<param_cache_base> cachedParams;
};

// The record of the data nodes: after the base, the flow kind (1 splitter, 2 override).
class SimFlowData : public SimParentData {
public:
    SimFlowData() = default;
    SimFlowData(const SimFlowData& other) = default;
    SimFlowData& operator=(const SimFlowData& other) = default;
    ~SimFlowData() override = default;

    std::int32_t flowKind = 0;
    // The splitter's clone time shift and clone seed shift.
    ExternalParam* cloneTimeShift = nullptr;
    ExternalParam* cloneSeedShift = nullptr;
};
