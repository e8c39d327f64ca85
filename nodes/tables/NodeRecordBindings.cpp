#include "nodes/tables/NodeRecordBindings.h"

#include "Quorvale_controls_airforce/params/AirForceControlsParamRows.h"
#include "Quorvale_controls_model_deform/params/ModelDeformControlsParamRows.h"
#include "Quorvale_controls_phys_forces/params/PhysForcesControlsParamRows.h"
#include "Quorvale_controls_spaceforce/params/SpaceForceControlsParamRows.h"
#include "Quorvale_controls_transform/params/TransformControlsParamRows.h"
#include "nodes/NodeKinds.h"
#include "nodes/tables/ClassRows.h"
#include "nodes/tables/EmitterParticleBindings.h"
#include "nodes/tables/NodeAppearanceTables.h"

static_assert(kNodeAppearanceListRoom == NodeWithExternalControls::kAppearenceListSize,
              "the kinds' show and hide lists have the controls effect's size");

namespace {

// clang-format off
#define F(index, member) QV_RECORD_BINDING(SimForceData, index, #member, member)
#define PH(index, member) QV_RECORD_BINDING(SimPhysicsParamsData, index, #member, member)
#define M(index, member) QV_RECORD_BINDING(SimMaterialData, index, #member, member)
#define FL(index, member) QV_RECORD_BINDING(SimFlowData, index, #member, member)
#define MO(index, member) QV_RECORD_BINDING(SimModelData, index, #member, member)

// 10 bindings
constexpr ForceRecordBinding kForcesNode[] = {
    F(kAirForceParamGravity, gravity),
    F(kAirForceParamGravityRandom, gravityRandomness),
    F(kAirForceParamWindX, windX),
    F(kAirForceParamWindY, windY),
    F(kAirForceParamWindZ, windZ),
    F(kAirForceParamAirDensity, airDensity),
    F(kAirForceParamSpin, spin),
    F(kAirForceParamSpinFrequency, spinFrequency),
    F(kAirForceParamWindAndSpinOverLife, windAndSpinOverLife),
    F(kAirForceParamSpinResist, spinResistance),
};
// 60 bindings
constexpr ForceRecordBinding kFieldsNode[] = {
    F(kSpaceForceParamFieldType, type),
    F(kSpaceForceParamOriginUse, originType),
    F(kSpaceForceParamStartingWith, originNameFilter),
    F(kSpaceForceParamOriginXY, positionXY),
    F(kSpaceForceParamOriginZ, positionZ),
    F(kSpaceForceParamEnclose, invert),
    F(kSpaceForceParamFieldSize, size),
    F(kSpaceForceParamSizeY, sizeY),
    F(kSpaceForceParamSizeZ, sizeZ),
    F(kSpaceForceParamAmount, amount),
    F(kSpaceForceParamAffectedSize, particleSizeAmount),
    F(kSpaceForceParamPosition, particlePositionAmount),
    F(kSpaceForceParamColor, particleColourAmount),
    F(kSpaceForceParamOpacity, particleOpacityAmount),
    F(kSpaceForceParamBlur, particleBlurAmount),
    F(kSpaceForceParamParticleColor, particleColour),
    F(kSpaceForceParamTwistAmount, particleTwistAmount),
    F(kSpaceForceParamTwistDistance, particleTwistDistance),
    F(kSpaceForceParamSpiralType, rotationAxisOrSpiralType),
    F(kSpaceForceParamSpiralAmount, rotationAmountOrSpiralAmount),
    F(kSpaceForceParamSpiralSizeAmount, spiralAmountBySize),
    F(kSpaceForceParamBendAmount, particleBendAmount),
    F(kSpaceForceParamStretchAmount, particleStretchAmount),
    F(kSpaceForceParamTwisterAmount, particleTwisterAmount),
    F(kSpaceForceParamAxis, axisChoice),
    F(kSpaceForceParamRandomize, randomize),
    F(kSpaceForceParamAffectOverLife, amountOverLife),
    F(kSpaceForceParamFeather, feather),
    F(kSpaceForceParamScaleX, scaleX),
    F(kSpaceForceParamScaleY, scaleY),
    F(kSpaceForceParamScaleZ, scaleZ),
    F(kSpaceForceParamApplyAngleX, rotateX),
    F(kSpaceForceParamApplyAngleY, rotateY),
    F(kSpaceForceParamApplyAngleZ, rotateZ),
    F(kSpaceForceParamOrientX, orientationX),
    F(kSpaceForceParamOrientY, orientationY),
    F(kSpaceForceParamOrientZ, orientationZ),
    F(kSpaceForceParamProjectionType, projectionType),
    F(kSpaceForceParamObjectOriginXY, modelPositionXY),
    F(kSpaceForceParamObjectOriginZ, modelPositionZ),
    F(kSpaceForceParamObjectAngleX, modelAngleX),
    F(kSpaceForceParamObjectAngleY, modelAngleY),
    F(kSpaceForceParamObjectAngleZ, modelAngleZ),
    F(kSpaceForceParamObjectSize, modelSize),
    F(kSpaceForceParamObjFileName, modelFile),
    F(kSpaceForceParamNormalizeScale, modelNormalizeToSize),
    F(kSpaceForceParamCenter, modelSnapToCentre),
    F(kSpaceForceParamOverLength, mapValueOverLength),
    F(kSpaceForceParamColorOverLength, mapColourOverLength),
    F(kSpaceForceParamMapsLayer, mapSourceLayer),
    F(kSpaceForceParamTimeSample, mapTimeSample),
    F(kSpaceForceParamProject, mapProjectionType),
    F(kSpaceForceParamApplyAxis, mapProjectionApply),
    F(kSpaceForceParamType, mapType),
    F(kSpaceForceParamAffect, mapUseSelection),
    F(kSpaceForceParamSizeType, mapSizeType),
    F(kSpaceForceParamAffectBy, mapAffectType),
    F(kSpaceForceParamSampleQuality, mapSampleQuality),
    F(kSpaceForceParamOffsetSamplePercent, mapAffectOffset),
    F(kSpaceForceParamFieldAffect, affectArea),
};
// 83 bindings
constexpr ForceRecordBinding kReplicatorEmitterNode[] = {
    F(kTransformParamReplicateType, noiseOrReplicaType),
    F(kTransformParamReplicates, copiesOrIterations),
    F(kTransformParamDensity, replicaDensity),
    F(kTransformParamLinkAgeCopies, linkAgeToCopies),
    F(kTransformParamOriginXY, replicaOriginXY),
    F(kTransformParamOriginZ, replicaOriginZ),
    F(kTransformParamOffsetX, replicaOffsetX),
    F(kTransformParamOffsetY, replicaOffsetY),
    F(kTransformParamOffsetZ, replicaOffsetZ),
    F(kTransformParamOffsetScaleX, replicaScaleX),
    F(kTransformParamOffsetScaleY, replicaScaleY),
    F(kTransformParamOffsetScaleZ, replicaScaleZ),
    F(kTransformParamAngleX, replicaRotateX),
    F(kTransformParamAngleY, replicaRotateY),
    F(kTransformParamAngleZ, replicaRotateZ),
    F(kTransformParamOffsetPosition, offsetPosition),
    F(kTransformParamOffsetAngle, offsetAngle),
    F(kTransformParamOffsetOpacity, offsetOpacity),
    F(kTransformParamOffsetColor, offsetColour),
    F(kTransformParamOriginalOpacity, sourceOpacity),
    F(kTransformParamInnerAngleX, innerRotateX),
    F(kTransformParamInnerAngleY, innerRotateY),
    F(kTransformParamInnerAngleZ, innerRotateZ),
    F(kTransformParamSphereXSegments, sphereSegmentsX),
    F(kTransformParamSphereYSegments, sphereSegmentsY),
    F(kTransformParamSphereSizeX, sphereSizeX),
    F(kTransformParamSphereSizeY, sphereSizeY),
    F(kTransformParamSphereSizeZ, sphereSizeZ),
    F(kTransformParamOrientEmitter, sphereOrientToCentre),
    F(kTransformParamFullSphere, sphereFull),
    F(kTransformParamGridX, gridX),
    F(kTransformParamGridY, gridY),
    F(kTransformParamGridZ, gridZ),
    F(kTransformParamGridSizeX, gridSizeX),
    F(kTransformParamGridSizeY, gridSizeY),
    F(kTransformParamGridSizeZ, gridSizeZ),
    F(kTransformParamFullGrid, gridFull),
    F(kTransformParamOffset, pathOffsetPath),
    F(kTransformParamAlongPathColor, colourOverPath),
    F(kTransformParamColorMixPathLife, colourMixOverLife),
    F(kTransformParamSize, sizeOverPath),
    F(kTransformParamOpacity, opacityOverPath),
    F(kTransformParamReplicatesNumber, extraCopiesRandom),
    F(kTransformParamReplicatesTrim, extraCopiesTrim),
    F(kTransformParamReplicatesChance, extraChance),
    F(kTransformParamAnchorUse, extraOriginType),
    F(kTransformParamParticleScale, extraRandomScale),
    F(kTransformParamEmitterRotation, extraRandomRotation),
    F(kTransformParamEmitterPosition, extraRandomPosition),
    F(kTransformParamParticleOpacity, extraRandomOpacity),
    F(kTransformParamEmitterSizeOverPath, extraEmitterSizeOverPath),
    F(kTransformParamTrimReplicatesOverLife, trimReplicatesOverLife),
    F(kTransformParamReplicatesOverLife, replicatesOverLife),
    F(kTransformParamDoNotRotate, extraDoNotRotate),
    F(kTransformParamReseed, extraReseed),
    F(kTransformParamRandomSeed, extraSeed),
    F(kTransformParamAverageDistances, extraFlip),
    F(kTransformParamType, cornersSubType),
    F(kTransformParamMaxCorners, cornersMaximum),
    F(kTransformParamRandom, cornersRandom),
    F(kTransformParamAxis, curlAxis),
    F(kTransformParamScale, curlScale),
    F(kTransformParamStep, curlStep),
    F(kTransformParamLevels, curlLevels),
    F(kTransformParamAmplitude, curlAmplitude),
    F(kTransformParamFrequency, curlFrequency),
    F(kTransformParamEvolution, curlEvolution),
    F(kTransformParamSpeed, curlEvolutionSpeed),
    F(kTransformParamFlowOffsetX, curlOffsetX),
    F(kTransformParamFlowOffsetY, curlOffsetY),
    F(kTransformParamFlowOffsetZ, curlOffsetZ),
    F(kTransformParamAddFaces, facesOn),
    F(kTransformParamFacesOnly, renderParticles),
    F(kTransformParamFacesSize, facesSize),
    F(kTransformParamSkipExisting, skipFaces),
    F(kTransformParamStartingWith, pathNameFilter),
    F(kTransformParamPathOffset, pathOffset),
    F(kTransformParamOffsetUsing, affectOrOffsetUsing),
    F(kTransformParamOffsetTexture, offsetTextureType),
    F(kTransformParamOffsetFrames, offsetTextureFrames),
    F(kTransformParamRandomType, randomType),
    F(kTransformParamReplicateLastOnly, replicateLastOnly),
    F(kTransformParamApplyOriginal, applyToSource),
};
// 13 bindings
constexpr ForceRecordBinding kTransformNode[] = {
    F(kTransformParamAnchorXY, anchorXY),
    F(kTransformParamAnchorZ, anchorZ),
    F(kTransformParamPositionX, transformX),
    F(kTransformParamPositionY, transformY),
    F(kTransformParamPositionZ, transformZ),
    F(kTransformParamScaleX, transformScaleX),
    F(kTransformParamScaleY, transformScaleY),
    F(kTransformParamScaleZ, transformScaleZ),
    F(kTransformParamRotationX, transformRotateX),
    F(kTransformParamRotationY, transformRotateY),
    F(kTransformParamRotationZ, transformRotateZ),
    F(kTransformParamParticlesScale, scaleParticles),
    F(kTransformParamParticlesOpacity, opacityParticles),
};
// 24 bindings
constexpr ForceRecordBinding kForcesNodeTurbulence[] = {
    F(kAirForceParamTurbulenceType, turbulenceType),
    F(kAirForceParamChooseAxis, turbulenceAxisChoice),
    F(kAirForceParamTurbulenceAffect, turbulenceAffect),
    F(kAirForceParamAffectedProperties, turbulenceApplyType),
    F(kAirForceParamTurbulenceRandomize, turbulenceRandomize),
    F(kAirForceParamTurbulenceOriginXY, turbulenceOriginXY),
    F(kAirForceParamTurbulenceOriginZ, turbulenceOriginZ),
    F(kAirForceParamPositionOffset, turbulencePosition),
    F(kAirForceParamNoiseScale, turbulenceFractalScale),
    F(kAirForceParamOpacityOffset, turbulenceOpacity),
    F(kAirForceParamRotationOffset, turbulenceRotation),
    F(kAirForceParamNoiseLevels, turbulenceLevels),
    F(kAirForceParamNoiseAmplitude, turbulenceAmplitude),
    F(kAirForceParamNoiseFrequency, turbulenceFrequency),
    F(kAirForceParamFractalEvolution, turbulenceEvolution),
    F(kAirForceParamScaleOffset, turbulenceScale),
    F(kAirForceParamColorOffset, turbulenceColour),
    F(kAirForceParamFractalOffsetX, turbulenceOffsetX),
    F(kAirForceParamFractalOffsetY, turbulenceOffsetY),
    F(kAirForceParamFractalOffsetZ, turbulenceOffsetZ),
    F(kAirForceParamFractalSpeed, turbulenceEvolutionSpeed),
    F(kAirForceParamTurbulenceOverLifePercent, turbulenceOverLife),
    F(kAirForceParamSphereSize, turbulenceSphereSize),
    F(kAirForceParamSphereFeather, turbulenceSphereFeather),
};
// 8 bindings
constexpr ForceRecordBinding kLightsNode[] = {
    F(7, lightsOn),
    F(8, lightsNameFilter),
    F(9, ambient),
    F(10, diffuse),
    F(11, specular),
    F(12, specularShininess),
    F(13, reflectionLayer),
    F(14, reflectionOpacity),
};
// 28 bindings
constexpr ForceRecordBinding kMotionNode[] = {
    F(kSpaceForceParamMotionType, motionType),
    F(kSpaceForceParamOriginType, motionSetting80),
    F(kSpaceForceParamMotionOriginXY, motionOriginXY),
    F(kSpaceForceParamMotionOriginZ, motionOriginZ),
    F(kSpaceForceParamAngleX, motionOrientX),
    F(kSpaceForceParamAngleY, motionOrientY),
    F(kSpaceForceParamAngleZ, motionOrientZ),
    F(kSpaceForceParamSpeed, pathSpeed),
    F(kSpaceForceParamMotionStartingWith, motionNameFilter),
    F(kSpaceForceParamMotionOverLife, motionOverLife),
    F(kSpaceForceParamAmplitude, motionAmplitude),
    F(kSpaceForceParamFrequency, motionFrequency),
    F(kSpaceForceParamDecay, motionDecay),
    F(kSpaceForceParamBounceInSeconds, bounceTime),
    F(kSpaceForceParamAmplitudeRandom, motionRandomness),
    F(kSpaceForceParamSpeedRandom, pathSpeedRandom),
    F(kSpaceForceParamMaxDelaySeconds, maximumDelay),
    F(kSpaceForceParamOffsetX, motionOffsetX),
    F(kSpaceForceParamOffsetY, motionOffsetY),
    F(kSpaceForceParamOffsetZ, motionOffsetZ),
    F(kSpaceForceParamMotionSubType, motionSetting82),
    F(kSpaceForceParamMaxDelayPercent, maximumDelayPercent),
    F(kSpaceForceParamPositionPercent, bounceSetPosition),
    F(kSpaceForceParamScalePercent, bounceSetScale),
    F(kSpaceForceParamBounceOriginType, motionSetting81),
    F(kSpaceForceParamBounceRandom, bounceRandomness),
    F(kSpaceForceParamDelayRandom, delayRandomness),
    F(kSpaceForceParamOrientToPath, pathOrientation),
};
// 49 bindings
constexpr ForceRecordBinding kModelDeformNode[] = {
    F(kModelDeformParamDeformType, type),
    F(kModelDeformParamOriginXY, positionXY),
    F(kModelDeformParamOriginZ, positionZ),
    F(kModelDeformParamEnclose, invert),
    F(kModelDeformParamSize, size),
    F(kModelDeformParamSizeY, sizeY),
    F(kModelDeformParamSizeZ, sizeZ),
    F(kModelDeformParamAmount, amount),
    F(kModelDeformParamPosition, particlePositionAmount),
    F(kModelDeformParamDistortAmount, particleBendAmount),
    F(kModelDeformParamAxis, axisChoice),
    F(kModelDeformParamFeather, feather),
    F(kModelDeformParamOrientX, orientationX),
    F(kModelDeformParamOrientY, orientationY),
    F(kModelDeformParamOrientZ, orientationZ),
    F(kModelDeformParamLayer, mapSourceLayer),
    F(kModelDeformParamProject, mapProjectionType),
    F(kModelDeformParamApplyAxis, mapProjectionApply),
    F(kModelDeformParamSizeType, mapSizeType),
    F(kModelDeformParamSampleQuality, mapSampleQuality),
    F(kModelDeformParamOffsetSamplePercent, mapAffectOffset),
    F(kModelDeformParamDeformAffect, affectArea),
    F(kModelDeformParamTurbulenceType, turbulenceType),
    F(kModelDeformParamChooseAxis, turbulenceAxisChoice),
    F(kModelDeformParamTurbulenceAffect, turbulenceAffect),
    F(kModelDeformParamTurbulenceOriginXY, turbulenceOriginXY),
    F(kModelDeformParamTurbulenceOriginZ, turbulenceOriginZ),
    F(kModelDeformParamPositionOffset, turbulencePosition),
    F(kModelDeformParamNoiseScale, turbulenceFractalScale),
    F(kModelDeformParamNoiseLevels, turbulenceLevels),
    F(kModelDeformParamNoiseAmplitude, turbulenceAmplitude),
    F(kModelDeformParamNoiseFrequency, turbulenceFrequency),
    F(kModelDeformParamNoiseEvolution, turbulenceEvolution),
    F(kModelDeformParamNoiseOffsetX, turbulenceOffsetX),
    F(kModelDeformParamNoiseOffsetY, turbulenceOffsetY),
    F(kModelDeformParamNoiseOffsetZ, turbulenceOffsetZ),
    F(kModelDeformParamNoiseSpeed, turbulenceEvolutionSpeed),
    F(kModelDeformParamSphereSize, turbulenceSphereSize),
    F(kModelDeformParamSphereFeather, turbulenceSphereFeather),
    F(kModelDeformParamNoiseIterations, copiesOrIterations),
    F(kModelDeformParamPositionX, transformX),
    F(kModelDeformParamPositionY, transformY),
    F(kModelDeformParamPositionZ, transformZ),
    F(kModelDeformParamScaleX, transformScaleX),
    F(kModelDeformParamScaleY, transformScaleY),
    F(kModelDeformParamScaleZ, transformScaleZ),
    F(kModelDeformParamAngleX, transformRotateX),
    F(kModelDeformParamAngleY, transformRotateY),
    F(kModelDeformParamAngleZ, transformRotateZ),
};
// 40 bindings
constexpr ForceRecordBinding kPhysicsForcesNode[] = {
    F(kPhysForcesParamType, type),
    F(kPhysForcesParamVelocityX, windX),
    F(kPhysForcesParamVelocityY, windY),
    F(kPhysForcesParamVelocityZ, windZ),
    F(kPhysForcesParamAngularVelocityX, rotateX),
    F(kPhysForcesParamAngularVelocityY, rotateY),
    F(kPhysForcesParamAngularVelocityZ, rotateZ),
    F(kPhysForcesParamRandomize, randomize),
    F(kPhysForcesParamOriginXY, positionXY),
    F(kPhysForcesParamOriginZ, positionZ),
    F(kPhysForcesParamAmount, amount),
    F(kPhysForcesParamSwirl, rotationAmountOrSpiralAmount),
    F(kPhysForcesParamRotationAxis, rotationAxisOrSpiralType),
    F(kPhysForcesParamAffectOverLife, amountOverLife),
    F(kPhysForcesParamSphereSize, sphereSize),
    F(kPhysForcesParamSphereAffect, affectOrOffsetUsing),
    F(kPhysForcesParamStartingWith, originNameFilter),
    F(kPhysForcesParamOriginUse, originType),
    F(kPhysForcesParamNoiseType, noiseOrReplicaType),
    F(kPhysForcesParamTurbulenceType, turbulenceType),
    F(kPhysForcesParamChooseAxis, turbulenceAxisChoice),
    F(kPhysForcesParamTurbulenceAffect, turbulenceAffect),
    F(kPhysForcesParamTurbulenceOriginXY, turbulenceOriginXY),
    F(kPhysForcesParamTurbulenceOriginZ, turbulenceOriginZ),
    F(kPhysForcesParamTurbulenceAmount, turbulencePosition),
    F(kPhysForcesParamNoiseScale, turbulenceFractalScale),
    F(kPhysForcesParamNoiseLevels, turbulenceLevels),
    F(kPhysForcesParamNoiseAmplitude, turbulenceAmplitude),
    F(kPhysForcesParamNoiseFrequency, turbulenceFrequency),
    F(kPhysForcesParamNoiseEvolution, turbulenceEvolution),
    F(kPhysForcesParamNoiseOffsetX, turbulenceOffsetX),
    F(kPhysForcesParamNoiseOffsetY, turbulenceOffsetY),
    F(kPhysForcesParamNoiseOffsetZ, turbulenceOffsetZ),
    F(kPhysForcesParamNoiseSpeed, turbulenceEvolutionSpeed),
    F(kPhysForcesParamTurbulenceSphereSize, turbulenceSphereSize),
    F(kPhysForcesParamSphereFeather, turbulenceSphereFeather),
    F(kPhysForcesParamSpeedAlongPath, pathSpeed),
    F(kPhysForcesParamSpeedRandom, pathSpeedRandom),
    F(kPhysForcesParamMaxDelaySeconds, maximumDelayPercent),
    F(kPhysForcesParamDelayRandom, delayRandomness),
};
constexpr PhysicsParamsRecordBinding kPhysicsParamsNode[] = {
    PH(7, physicsType),
    PH(8, simulatedObjectType),
    PH(9, group),
    PH(11, bounce),
    PH(13, damping),
    PH(15, randomize),
    PH(12, massFactor),
    PH(10, friction),
    PH(17, axis),
    PH(14, dampingOfForces),
    PH(16, sleepUntilHit),
};
constexpr MaterialRecordBinding kMaterialNode[] = {
    M(7, materialType), M(33, materialIdNumber), M(11, diffuseColour), M(9, diffuseAmount),
    M(10, furtherSetting10), M(14, diffuseMapOpacity), M(12, diffuseMixAmount), M(13, diffuseMapLayer),
    M(26, bumpMapLayer), M(17, furtherSetting17), M(18, glossMapLayer), M(21, furtherSetting21),
    M(22, reflectionMapLayer), M(25, furtherSetting25), M(32, textureTime), M(29, transparentOpacity),
    M(30, transparentMix),
};
constexpr FlowRecordBinding kSplitterNode[] = {
    FL(7, cloneTimeShift), FL(8, cloneSeedShift),
};
// 40 bindings, in registration order
constexpr ModelRecordBinding kModelNode[] = {
    MO(46, size), MO(47, snapToCentre), MO(10, modelFile), MO(11, sequence), MO(15, normalizeToSize),
    MO(48, flipX), MO(49, flipY), MO(50, flipZ), MO(41, originXY), MO(42, originZ), MO(43, angleX),
    MO(44, angleY), MO(45, angleZ), MO(30, layer), MO(33, layerDepth), MO(32, layerPathOffset),
    MO(36, extrudeBevelDepth), MO(35, extrudeBevelSegments), MO(37, extrudeBevelDistance),
    MO(34, extrudeBevelProfile), MO(54, smoothNormals), MO(55, smoothingThreshold), MO(31, layerSubdivision),
    MO(7, modelType), MO(18, primitiveType), MO(19, primitiveSizeX), MO(20, primitiveSizeY),
    MO(21, primitiveSizeZ), MO(22, primitiveSegmentsX), MO(23, primitiveSegmentsY), MO(24, primitiveSegmentsZ),
    MO(26, primitiveBevelSegments), MO(27, primitiveBevelSize), MO(12, sequenceLoop), MO(13, sequenceOffset),
    MO(51, doubleSided), MO(40, inheritMotionLayer), MO(14, uvMapType), MO(52, castShadow),
    MO(53, acceptShadow),
};
// clang-format on

#undef F
#undef PH
#undef M
#undef FL
#undef MO

struct ForceBindingsOfClass {
    const char* className;
    std::span<const ForceRecordBinding> bindings;
};

constexpr ForceBindingsOfClass kForceBindings[] = {
    {"ForcesNode", kForcesNode},
    {"FieldsNode", kFieldsNode},
    {"ReplicatorEmitterNode", kReplicatorEmitterNode},
    {"TransformNode", kTransformNode},
    {"ForcesNodeTurbulence", kForcesNodeTurbulence},
    {"LightsNode", kLightsNode},
    {"MotionNode", kMotionNode},
    {"ModelDeformNode", kModelDeformNode},
    {"PhysicsForcesNode", kPhysicsForcesNode},
};

const char* ClassOf(const NodeWithExternalControls* node) {
    return node != nullptr ? node->GetClassName() : nullptr;
}

} // namespace

std::span<const ForceRecordBinding> ForceRecordBindings(const char* className) {
    const ForceBindingsOfClass* c = FindClassRow(kForceBindings, className);
    return c != nullptr ? c->bindings : std::span<const ForceRecordBinding>();
}

std::span<const PhysicsParamsRecordBinding> PhysicsParamsRecordBindings() {
    return kPhysicsParamsNode;
}

std::span<const MaterialRecordBinding> MaterialRecordBindings() {
    return kMaterialNode;
}

std::span<const FlowRecordBinding> SplitterRecordBindings() {
    return kSplitterNode;
}

std::span<const ModelRecordBinding> ModelRecordBindings() {
    return kModelNode;
}

ExternalParam** NodeRecordSlot(NodeWithExternalControls* node, PF_ParamIndex index) {
    if (auto* physics = dynamic_cast<PhysicsParamsNode*>(node))
        return FindBindingSlot(PhysicsParamsRecordBindings(), physics->physicsRecord, index);
    if (auto* manipulator = dynamic_cast<ManipulatorNodeData*>(node))
        return FindBindingSlot(ForceRecordBindings(ClassOf(node)), manipulator->forceRecord, index);
    if (auto* material = dynamic_cast<MaterialNode*>(node))
        return FindBindingSlot(MaterialRecordBindings(), material->materialRecord, index);
    if (auto* splitter = dynamic_cast<SplitterNode*>(node))
        return FindBindingSlot(SplitterRecordBindings(), splitter->flowRecord, index);
    if (auto* model = dynamic_cast<ModelNode*>(node))
        return FindBindingSlot(ModelRecordBindings(), model->modelRecord, index);
    return nullptr;
}

bool NodeRecordHasBindings(const NodeWithExternalControls* node) {
    return dynamic_cast<const ManipulatorNodeData*>(node) != nullptr ||
           dynamic_cast<const MaterialNode*>(node) != nullptr ||
           dynamic_cast<const SplitterNode*>(node) != nullptr ||
           dynamic_cast<const ModelNode*>(node) != nullptr;
}

void RebindRecordParams(NodeWithExternalControls* node) {
    if (node == nullptr)
        return;
    const ExternalControls& controls = node->externalControls;
    if (auto* physics = dynamic_cast<PhysicsParamsNode*>(node))
        RebindRecord(PhysicsParamsRecordBindings(), physics->physicsRecord, controls);
    else if (auto* manipulator = dynamic_cast<ManipulatorNodeData*>(node))
        RebindRecord(ForceRecordBindings(ClassOf(node)), manipulator->forceRecord, controls);
    else if (auto* material = dynamic_cast<MaterialNode*>(node))
        RebindRecord(MaterialRecordBindings(), material->materialRecord, controls);
    else if (auto* splitter = dynamic_cast<SplitterNode*>(node))
        RebindRecord(SplitterRecordBindings(), splitter->flowRecord, controls);
    else if (auto* model = dynamic_cast<ModelNode*>(node))
        RebindRecord(ModelRecordBindings(), model->modelRecord, controls);
    else
        RebindEmitterParticleRecord(node);
}
