#pragma once

// Simulation records of the emitter (and auxiliary emitter), particle and model nodes. Each member
// refers to one controls parameter of the node's ExternalControls (not owned): a plain reference, or
// a sampled member (graphs, texts, file paths) holding the reference and what its sampling derives.
// The node binds the members when it registers its parameters. The lists that the render job and the
// simulation fill are owned by the record.

#include <cstdint>
#include <memory>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/memory/MemManagedVector.h"

class ExternalParam;
class emitter_cached_params;
class particle_cached_params;

// Emitter and auxiliary emitter. The first seven members serve the auxiliary emitter only.
class SimEmitterData : public SimParentData {
public:
    SimEmitterData() = default;
    SimEmitterData(const SimEmitterData&) = default;
    SimEmitterData& operator=(const SimEmitterData&) = default;
    ~SimEmitterData() override = default;

    ExternalParam* secondaryPercent = nullptr;
    ExternalParam* secondaryStartTime = nullptr;
    ExternalParam* secondaryEndTime = nullptr;
    ExternalParam* motionFromMain = nullptr;
    SimParamLineGraph colourFromMain;
    ExternalParam* sizeFromMain = nullptr;
    ExternalParam* lifeFromMain = nullptr;

    ExternalParam* emitterType = nullptr;
    ExternalParam* emittingType = nullptr;
    SimParamTextBox originNameFilter;
    ExternalParam* originXY = nullptr;
    ExternalParam* originZ = nullptr;
    ExternalParam* originTimeSample = nullptr;
    ExternalParam* angleX = nullptr;
    ExternalParam* angleY = nullptr;
    ExternalParam* angleZ = nullptr;
    ExternalParam* sizeX = nullptr;
    ExternalParam* sizeY = nullptr;
    ExternalParam* sizeZ = nullptr;
    ExternalParam* directionCone = nullptr;
    ExternalParam* velocity = nullptr;
    SimParamLineGraph velocityOverLife;
    ExternalParam* velocityRandom = nullptr;
    ExternalParam* velocityFromMotion = nullptr;
    ExternalParam* direction = nullptr;
    ExternalParam* orientationX = nullptr;
    ExternalParam* orientationY = nullptr;
    ExternalParam* orientationZ = nullptr;
    ExternalParam* gridX = nullptr;
    ExternalParam* gridY = nullptr;
    ExternalParam* gridZ = nullptr;
    ExternalParam* gridShiftX = nullptr;
    ExternalParam* gridShiftY = nullptr;
    ExternalParam* gridType = nullptr;
    ExternalParam* ringCount = nullptr;
    ExternalParam* shapeSamples = nullptr;
    ExternalParam* shapeOutTime = nullptr;
    ExternalParam* shapeRandomize = nullptr;
    ExternalParam* pathSpeed = nullptr;
    ExternalParam* pathSpeedRandom = nullptr;
    ExternalParam* rate = nullptr;
    ExternalParam* seed = nullptr;

    // Filled by the render job, one entry per light of the composition, in light order.
    MemManagedVector<ExternalParam*> lightIntensities; // the light's emit value, percent
    MemManagedVector<ExternalParam*> lightConeAngles;
    MemManagedVector<SimParamARGB> lightColours;
    MemManagedVector<SimParamPos3DJoined> lightPositions;
    ExternalParam* lastLightMatrix = nullptr; // the last light's matrix
    MemManagedVector<SimParamMatrix> lightMatrices;
    // The emitter's own layer: its matrix, the layer's in point (seconds), source width and height,
    // and its id (0: none).
    ExternalParam* layerMatrix = nullptr;
    std::uint8_t auxiliary = 0; // the record of an auxiliary emitter
    float layerInPoint = 0;
    float layerSourceWidth = 0;
    float layerSourceHeight = 0;
    std::int32_t layerID = 0;

    ExternalParam* layer = nullptr;
    ExternalParam* layerTime = nullptr;
    ExternalParam* layerUse = nullptr;
    ExternalParam* layerLink = nullptr;
    ExternalParam* layerPathEmittingType = nullptr;
    ExternalParam* layerPathEmittingOffset = nullptr;
    ExternalParam* layerPathTrim = nullptr;
    ExternalParam* layerPathTrimEnd = nullptr;
    ExternalParam* layerPathSubdivide = nullptr;
    SimParamLineGraph moveWithLayerOverLife;
    ExternalParam* modelEmitType = nullptr;
    ExternalParam* modelOriginXY = nullptr;
    ExternalParam* modelOriginZ = nullptr;
    ExternalParam* modelAngleX = nullptr;
    ExternalParam* modelAngleY = nullptr;
    ExternalParam* modelAngleZ = nullptr;
    ExternalParam* modelSize = nullptr;
    ExternalParam* modelSubdivide = nullptr;
    ExternalParam* modelSubdivideType = nullptr;
    ExternalParam* modelSurfacePickType = nullptr;
    ExternalParam* modelSnapToCentre = nullptr;
    ExternalParam* modelNormalizeToSize = nullptr;
    ExternalParam* modelSequence = nullptr;
    SimParamFilePath emitterFile; // OBJ model or particle file
    ExternalParam* modelSequenceLoop = nullptr;
    ExternalParam* modelSequenceOffset = nullptr;
    ExternalParam* modelFlipX = nullptr;
    ExternalParam* modelFlipY = nullptr;
    ExternalParam* modelFlipZ = nullptr;

    // The emitter's per-frame cache (shared; empty until the simulation makes it).
    std::shared_ptr<emitter_cached_params> cachedParams;
};

class SimParticleData : public SimParentData {
public:
    SimParticleData() = default;
    SimParticleData(const SimParticleData&) = default;
    SimParticleData& operator=(const SimParticleData&) = default;
    ~SimParticleData() override = default;

    // The model render bundles the particle uses (each once; not owned).
    MemManagedVector<void*> modelRenderBundles;

    ExternalParam* particleType = nullptr;
    ExternalParam* life = nullptr;
    ExternalParam* lifeRandom = nullptr;
    ExternalParam* size = nullptr;
    ExternalParam* sizeY = nullptr;
    ExternalParam* sizeRandom = nullptr;
    SimParamLineGraph sizeOverLife;
    ExternalParam* sizeRatioFromTexture = nullptr;
    ExternalParam* ignorePerspective = nullptr;
    ExternalParam* opacity = nullptr;
    ExternalParam* opacityRandom = nullptr;
    SimParamLineGraph opacityOverLife;
    ExternalParam* colour = nullptr;
    SimParamColorGraph colourOverLife;
    ExternalParam* useColourGradient = nullptr;
    ExternalParam* orientationType = nullptr;
    SimParamTextBox orientationNameFilter;
    ExternalParam* rotationX = nullptr;
    ExternalParam* rotationY = nullptr;
    ExternalParam* rotationZ = nullptr;
    ExternalParam* rotationRandom = nullptr;
    ExternalParam* rotationSpeedX = nullptr;
    ExternalParam* rotationSpeedY = nullptr;
    ExternalParam* rotationSpeedZ = nullptr;
    ExternalParam* rotationSpeedRandom = nullptr;
    SimParamLineGraph rotationOverLife;
    ExternalParam* rotation2D = nullptr;
    ExternalParam* quadAnchorX = nullptr;
    ExternalParam* quadAnchorY = nullptr;
    ExternalParam* upVector = nullptr;
    ExternalParam* feather = nullptr;
    ExternalParam* transferMode = nullptr;
    ExternalParam* textureLayer = nullptr;
    ExternalParam* textureDarkSideLayer = nullptr;

    // Per render: the texture caches' positions of the texture layer and of the dark-side layer.
    MemManagedVector<std::int32_t> textureIndices;
    MemManagedVector<std::int32_t> darkSideTextureIndices;

    ExternalParam* textureLayerTime = nullptr;
    ExternalParam* textureColourUse = nullptr;

    // Per render: the cached frame counts of the two layers (a first entry of 0: a flat quad).
    MemManagedVector<std::int32_t> textureFrameCounts;
    MemManagedVector<std::int32_t> darkSideFrameCounts;

    SimParamColorGraph colourOverPath;
    SimParamLineGraph opacityOverPath;
    SimParamLineGraph sizeOverPath;
    SimParamLineGraph colourMixOverLife;
    ExternalParam* splineOffset = nullptr;
    ExternalParam* preserveOpacity = nullptr;
    ExternalParam* shadowOn = nullptr;
    SimParamTextBox shadowNameFilter;
    ExternalParam* shadowOnly = nullptr;
    ExternalParam* shadowBlur = nullptr;
    ExternalParam* shadowSize = nullptr;
    ExternalParam* shadowDistance = nullptr;
    ExternalParam* shadowOpacity = nullptr;
    ExternalParam* shadowFrontOpacity = nullptr;
    ExternalParam* shadowColour = nullptr;
    ExternalParam* cloudCircleCount = nullptr;
    ExternalParam* cloudSizeX = nullptr;
    ExternalParam* cloudSizeY = nullptr;
    ExternalParam* seedShift = nullptr;
    ExternalParam* birthChance = nullptr;

    // The particle's per-frame cache (shared; empty until the simulation makes it).
    std::shared_ptr<particle_cached_params> cachedParams;
    // The texture-layer set: emptied by the node before each simulation, filled by the simulation
    // from the extra parameter "particle_texture_layer_set".
    MemManagedVector<std::int32_t> textureLayerSet;
};

class SimModelData : public SimParentData {
public:
    SimModelData() = default;
    SimModelData(const SimModelData&) = default;
    SimModelData& operator=(const SimModelData&) = default;
    ~SimModelData() override = default;

    SimParamFilePath modelFile;
    ExternalParam* snapToCentre = nullptr;
    ExternalParam* normalizeToSize = nullptr;
    ExternalParam* sequence = nullptr;
    ExternalParam* sequenceLoop = nullptr;
    ExternalParam* sequenceOffset = nullptr;
    ExternalParam* size = nullptr;
    ExternalParam* angleX = nullptr;
    ExternalParam* angleY = nullptr;
    ExternalParam* angleZ = nullptr;
    ExternalParam* originXY = nullptr;
    ExternalParam* originZ = nullptr;
    ExternalParam* flipX = nullptr;
    ExternalParam* flipY = nullptr;
    ExternalParam* flipZ = nullptr;
    ExternalParam* doubleSided = nullptr;
    ExternalParam* smoothNormals = nullptr;
    ExternalParam* smoothingThreshold = nullptr;
    ExternalParam* layer = nullptr;
    ExternalParam* layerDepth = nullptr;
    ExternalParam* layerPathOffset = nullptr;
    ExternalParam* extrudeBevelDepth = nullptr;
    ExternalParam* extrudeBevelDistance = nullptr;
    ExternalParam* extrudeBevelSegments = nullptr;
    SimParamLineGraph extrudeBevelProfile;
    ExternalParam* layerSubdivision = nullptr;
    ExternalParam* modelType = nullptr;
    ExternalParam* primitiveType = nullptr;
    ExternalParam* primitiveSizeX = nullptr;
    ExternalParam* primitiveSizeY = nullptr;
    ExternalParam* primitiveSizeZ = nullptr;
    ExternalParam* primitiveSegmentsX = nullptr;
    ExternalParam* primitiveSegmentsY = nullptr;
    ExternalParam* primitiveSegmentsZ = nullptr;
    ExternalParam* primitiveBevelSize = nullptr;
    ExternalParam* primitiveBevelSegments = nullptr;
    ExternalParam* inheritMotionLayer = nullptr;
    ExternalParam* uvMapType = nullptr;
    ExternalParam* castShadow = nullptr;
    ExternalParam* acceptShadow = nullptr;
};
