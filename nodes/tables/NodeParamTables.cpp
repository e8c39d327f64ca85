#include "nodes/tables/NodeParamTables.h"

#include <iterator>

#include "Quorvale_controls_airforce/params/AirForceControlsParamRows.h"
#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_model_deform/params/ModelDeformControlsParamRows.h"
#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "Quorvale_controls_phys_forces/params/PhysForcesControlsParamRows.h"
#include "Quorvale_controls_spaceforce/params/SpaceForceControlsParamRows.h"
#include "Quorvale_controls_transform/params/TransformControlsParamRows.h"
#include "nodes/tables/ClassRows.h"
namespace {

constexpr NodeParamForm P = NodeParamForm::plain;
constexpr NodeParamForm D = NodeParamForm::destination;
constexpr NodeParamForm L = NodeParamForm::linked;

// clang-format off
// 72 parameters
constexpr NodeParamEntry kEmitterNode[] = {
    {kEmitterParamGridPropertiesGroup, P}, {kEmitterParamGridPropertiesEnd, P},
    {kEmitterParamPathPropertiesGroup, P}, {kEmitterParamPathPropertiesEnd, P}, {kEmitterParamType, L},
    {kEmitterParamEmitting, L}, {kEmitterParamStartingWith, D}, {kEmitterParamParticlesPerSecond, D},
    {kEmitterParamOriginXY, D}, {kEmitterParamOriginZ, D}, {kEmitterParamOriginTimeSample, P},
    {kEmitterParamAngleX, P}, {kEmitterParamAngleY, P}, {kEmitterParamAngleZ, P}, {kEmitterParamSizeX, P},
    {kEmitterParamSizeY, P}, {kEmitterParamSizeZ, P}, {kEmitterParamDirectionSpan, P}, {kEmitterParamSpeed, P},
    {kEmitterParamSpeedOverLife, D}, {kEmitterParamSpeedRandom, P}, {kEmitterParamInertia, P},
    {kEmitterParamDirection, P}, {kEmitterParamRandomSeed, P}, {kEmitterParamGridX, P}, {kEmitterParamGridY, P},
    {kEmitterParamGridZ, P}, {kEmitterParamGridShiftX, P}, {kEmitterParamGridShiftY, P}, {kEmitterParamGridType, P},
    {kEmitterParamRingParticles, P}, {kEmitterParamSplineSamples, P}, {kEmitterParamLayerPathOutTime, P},
    {kEmitterParamLayerPathRandomize, P}, {kEmitterParamSpeedAlongPath, P}, {kEmitterParamSpeedRandomness, P},
    {kEmitterParamObjectPropertiesGroup, P}, {kEmitterParamEmitType, D}, {kEmitterParamObjectOriginXY, D},
    {kEmitterParamObjectOriginZ, D}, {kEmitterParamObjectAngleX, D}, {kEmitterParamObjectAngleY, D},
    {kEmitterParamObjectAngleZ, D}, {kEmitterParamSize, D}, {kEmitterParamEdgesSubdivide, D},
    {kEmitterParamSubdivideBy, D}, {kEmitterParamSurfaceDensity, D}, {kEmitterParamCenter, D},
    {kEmitterParamNormalizeScale, D}, {kEmitterParamFileName, D}, {kEmitterParamLoadSequence, D},
    {kEmitterParamObjectPropertiesEnd, P}, {kEmitterParamLayerPropertiesGroup, P}, {kEmitterParamLayer, D},
    {kEmitterParamLayerTimeSample, P}, {kEmitterParamTextureGets, P}, {kEmitterParamPathSampleFrame, P},
    {kEmitterParamLayerPropertiesEnd, P}, {kEmitterParamTextMaskEmitType, P}, {kEmitterParamPathOffset, P},
    {kEmitterParamPathTrim, P}, {kEmitterParamPathTrimEnd, P}, {kEmitterParamPathSubdividePixels, P},
    {kEmitterParamMoveWithEmitter, P}, {kEmitterParamOrientX, P}, {kEmitterParamOrientY, P},
    {kEmitterParamOrientZ, P}, {kEmitterParamLoopSequence, D}, {kEmitterParamOffsetSequenceFrames, D},
    {kEmitterParamFlipX, D}, {kEmitterParamFlipY, D}, {kEmitterParamFlipZ, D},
};
// 11 parameters
constexpr NodeParamEntry kAuxilaryNode[] = {
    {kEmitterParamAuxiliaryGroup, P}, {kEmitterParamAuxiliaryEnd, P}, {kEmitterParamInheritGroup, P},
    {kEmitterParamInheritEnd, P}, {kEmitterParamEmitChance, P}, {kEmitterParamEmitLifeStart, P},
    {kEmitterParamEmitLifeEnd, P}, {kEmitterParamLifePercent, P}, {kEmitterParamVelocityPercent, P},
    {kEmitterParamColorOverLifePercent, P}, {kEmitterParamSizePercent, P},
};
// 70 parameters
constexpr NodeParamEntry kParticleNode[] = {
    {kParticleParamParticlePropertiesGroup, P}, {kParticleParamParticlePropertiesEnd, P},
    {kParticleParamOverLifeGroup, P}, {kParticleParamOverLifeEnd, P}, {kParticleParamRotationPropertiesGroup, P},
    {kParticleParamRotationPropertiesEnd, P}, {kParticleParamTextureGroup, P}, {kParticleParamTextureEnd, P},
    {kParticleParamPathPropertiesGroup, P}, {kParticleParamPathPropertiesEnd, P},
    {kParticleParamShadowPropertiesGroup, P}, {kParticleParamShadowPropertiesEnd, P},
    {kParticleParamCloudPropertiesGroup, P}, {kParticleParamCloudPropertiesEnd, P}, {kParticleParamShape, P},
    {kParticleParamLifeSeconds, D}, {kParticleParamLifeRandom, P}, {kParticleParamSizePixels, P},
    {kParticleParamSizeYPixels, P}, {kParticleParamUseTextureRatio, P}, {kParticleParamIgnorePerspective, P},
    {kParticleParamSizeRandom, P}, {kParticleParamOverLifeSize, D}, {kParticleParamParticleOpacity, P},
    {kParticleParamOpacityRandom, P}, {kParticleParamOverLifeOpacity, D}, {kParticleParamColor, P},
    {kParticleParamColorGradient, D}, {kParticleParamColorType, P}, {kParticleParamParticleFeather, P},
    {kParticleParamTransferMode, P}, {kParticleParamOrientTo, P}, {kParticleParamStartingWith, P},
    {kParticleParamAngleX, P}, {kParticleParamAngleY, P}, {kParticleParamAngleZ, P}, {kParticleParamAngleRandom, P},
    {kParticleParamSpeedX, P}, {kParticleParamSpeedY, P}, {kParticleParamSpeedZ, P},
    {kParticleParamRotationSpeedRandom, P}, {kParticleParamRotationOverLife, P}, {kParticleParamLimitTo2D, P},
    {kParticleParamAnchorXPercent, P}, {kParticleParamAnchorYPercent, P}, {kParticleParamUpAxis, P},
    {kParticleParamLayer, D}, {kParticleParamDarkSide, P}, {kParticleParamTextureTimeSample, P},
    {kParticleParamTextureColorUse, P}, {kParticleParamPreserveTransparency, P}, {kParticleParamOffset, P},
    {kParticleParamPathColor, D}, {kParticleParamColorMixPathLife, P}, {kParticleParamPathSize, P},
    {kParticleParamPathOpacity, P}, {kParticleParamOnOff, P}, {kParticleParamShadowsOnly, P},
    {kParticleParamLightsStartingWith, P}, {kParticleParamBlur, P}, {kParticleParamShadowSize, P},
    {kParticleParamDistance, P}, {kParticleParamShadowOpacity, P}, {kParticleParamFrontOpacity, P},
    {kParticleParamShadowColor, P}, {kParticleParamCircles, P}, {kParticleParamAspect, P},
    {kParticleParamDensity, P}, {kParticleParamShiftSeed, P}, {kParticleParamBirthChance, P},
};
// 10 parameters
constexpr NodeParamEntry kForcesNode[] = {
    {kAirForceParamGravity, P}, {kAirForceParamGravityRandom, P}, {kAirForceParamWindX, P},
    {kAirForceParamWindY, P}, {kAirForceParamWindZ, P}, {kAirForceParamAirDensity, P}, {kAirForceParamSpin, P},
    {kAirForceParamSpinFrequency, P}, {kAirForceParamWindAndSpinOverLife, P}, {kAirForceParamSpinResist, P},
};
// 70 parameters
constexpr NodeParamEntry kFieldsNode[] = {
    {kSpaceForceParamObjectPropertiesGroup, P}, {kSpaceForceParamObjectPropertiesEnd, P},
    {kSpaceForceParamFieldPropertiesGroup, P}, {kSpaceForceParamFieldPropertiesEnd, P},
    {kSpaceForceParamAffectedPropertiesGroup, P}, {kSpaceForceParamAffectedPropertiesEnd, P},
    {kSpaceForceParamApplyGroup, P}, {kSpaceForceParamApplyEnd, P}, {kSpaceForceParamFieldType, P},
    {kSpaceForceParamOriginUse, P}, {kSpaceForceParamStartingWith, P}, {kSpaceForceParamOriginXY, P},
    {kSpaceForceParamOriginZ, P}, {kSpaceForceParamEnclose, P}, {kSpaceForceParamFieldSize, P},
    {kSpaceForceParamSizeY, P}, {kSpaceForceParamSizeZ, P}, {kSpaceForceParamAmount, P},
    {kSpaceForceParamAffectedSize, P}, {kSpaceForceParamPosition, P}, {kSpaceForceParamColor, P},
    {kSpaceForceParamOpacity, P}, {kSpaceForceParamBlur, P}, {kSpaceForceParamParticleColor, P},
    {kSpaceForceParamTwistAmount, P}, {kSpaceForceParamTwistDistance, P}, {kSpaceForceParamSpiralType, P},
    {kSpaceForceParamSpiralAmount, P}, {kSpaceForceParamSpiralSizeAmount, P}, {kSpaceForceParamBendAmount, P},
    {kSpaceForceParamStretchAmount, P}, {kSpaceForceParamTwisterAmount, P}, {kSpaceForceParamAxis, P},
    {kSpaceForceParamRandomize, P}, {kSpaceForceParamAffectOverLife, P}, {kSpaceForceParamFeather, P},
    {kSpaceForceParamScaleX, P}, {kSpaceForceParamScaleY, P}, {kSpaceForceParamScaleZ, P},
    {kSpaceForceParamApplyAngleX, P}, {kSpaceForceParamApplyAngleY, P}, {kSpaceForceParamApplyAngleZ, P},
    {kSpaceForceParamOrientX, P}, {kSpaceForceParamOrientY, P}, {kSpaceForceParamOrientZ, P},
    {kSpaceForceParamProjectionType, P}, {kSpaceForceParamObjectOriginXY, D}, {kSpaceForceParamObjectOriginZ, D},
    {kSpaceForceParamObjectAngleX, D}, {kSpaceForceParamObjectAngleY, D}, {kSpaceForceParamObjectAngleZ, D},
    {kSpaceForceParamObjectSize, D}, {kSpaceForceParamObjFileName, D}, {kSpaceForceParamNormalizeScale, D},
    {kSpaceForceParamCenter, D}, {kSpaceForceParamMapsGroup, P}, {kSpaceForceParamMapsEnd, P},
    {kSpaceForceParamOverLength, P}, {kSpaceForceParamColorOverLength, D}, {kSpaceForceParamMapsLayer, D},
    {kSpaceForceParamTimeSample, P}, {kSpaceForceParamProject, P}, {kSpaceForceParamApplyAxis, P},
    {kSpaceForceParamType, P}, {kSpaceForceParamAffect, P}, {kSpaceForceParamSizeType, P},
    {kSpaceForceParamAffectBy, P}, {kSpaceForceParamSampleQuality, P}, {kSpaceForceParamOffsetSamplePercent, P},
    {kSpaceForceParamFieldAffect, P},
};
// 103 parameters
constexpr NodeParamEntry kReplicatorEmitterNode[] = {
    {kTransformParamReplicateType, P}, {kTransformParamReplicates, P}, {kTransformParamDensity, P},
    {kTransformParamLinkAgeCopies, P}, {kTransformParamOriginXY, P}, {kTransformParamOriginZ, P},
    {kTransformParamOffsetX, P}, {kTransformParamOffsetY, P}, {kTransformParamOffsetZ, P},
    {kTransformParamOffsetScaleX, P}, {kTransformParamOffsetScaleY, P}, {kTransformParamOffsetScaleZ, P},
    {kTransformParamAngleX, P}, {kTransformParamAngleY, P}, {kTransformParamAngleZ, P},
    {kTransformParamOffsetPosition, P}, {kTransformParamOffsetAngle, P}, {kTransformParamOffsetOpacity, P},
    {kTransformParamOffsetColor, P}, {kTransformParamOriginalOpacity, P}, {kTransformParamInnerAngleX, P},
    {kTransformParamInnerAngleY, P}, {kTransformParamInnerAngleZ, P}, {kTransformParamSphereXSegments, P},
    {kTransformParamSphereYSegments, P}, {kTransformParamSphereSizeX, P}, {kTransformParamSphereSizeY, P},
    {kTransformParamSphereSizeZ, P}, {kTransformParamOrientEmitter, P}, {kTransformParamFullSphere, P},
    {kTransformParamGridX, P}, {kTransformParamGridY, P}, {kTransformParamGridZ, P}, {kTransformParamGridSizeX, P},
    {kTransformParamGridSizeY, P}, {kTransformParamGridSizeZ, P}, {kTransformParamFullGrid, P},
    {kTransformParamAlongPathPropertiesGroup, P}, {kTransformParamAlongPathPropertiesEnd, P},
    {kTransformParamGridPropertiesGroup, P}, {kTransformParamGridPropertiesEnd, P},
    {kTransformParamSpherePropertiesGroup, P}, {kTransformParamSpherePropertiesEnd, P},
    {kTransformParamOffsetGroup, P}, {kTransformParamOffsetEnd, P}, {kTransformParamAdjustCopyGroup, P},
    {kTransformParamAdjustCopyEnd, P}, {kTransformParamOffset, P}, {kTransformParamAlongPathColor, D},
    {kTransformParamColorMixPathLife, D}, {kTransformParamSize, D}, {kTransformParamOpacity, P},
    {kTransformParamRandomPropertiesGroup, P}, {kTransformParamRandomPropertiesEnd, P},
    {kTransformParamReplicatesNumber, P}, {kTransformParamReplicatesTrim, P}, {kTransformParamReplicatesChance, P},
    {kTransformParamAnchorUse, P}, {kTransformParamParticleScale, P}, {kTransformParamEmitterRotation, P},
    {kTransformParamEmitterPosition, P}, {kTransformParamParticleOpacity, P},
    {kTransformParamEmitterSizeOverPath, P}, {kTransformParamTrimReplicatesOverLife, P},
    {kTransformParamReplicatesOverLife, P}, {kTransformParamDoNotRotate, P}, {kTransformParamReseed, P},
    {kTransformParamRandomSeed, P}, {kTransformParamAverageDistances, P},
    {kTransformParamCornersPropertiesGroup, P}, {kTransformParamCornersPropertiesEnd, P}, {kTransformParamType, P},
    {kTransformParamMaxCorners, P}, {kTransformParamRandom, P}, {kTransformParamFlowPropertiesGroup, P},
    {kTransformParamFlowPropertiesEnd, P}, {kTransformParamAxis, P}, {kTransformParamScale, P},
    {kTransformParamStep, P}, {kTransformParamLevels, P}, {kTransformParamAmplitude, P},
    {kTransformParamFrequency, P}, {kTransformParamEvolution, P}, {kTransformParamSpeed, P},
    {kTransformParamFlowOffsetX, P}, {kTransformParamFlowOffsetY, P}, {kTransformParamFlowOffsetZ, P},
    {kTransformParamFacesPropertiesGroup, P}, {kTransformParamFacesPropertiesEnd, P}, {kTransformParamAddFaces, P},
    {kTransformParamFacesOnly, P}, {kTransformParamFacesSize, P}, {kTransformParamSkipExisting, P},
    {kTransformParamStartingWith, P}, {kTransformParamPathOffset, P}, {kTransformParamOffsetUsing, P},
    {kTransformParamOffsetTexture, P}, {kTransformParamOffsetFrames, P}, {kTransformParamAnimatePropertiesGroup, P},
    {kTransformParamAnimatePropertiesEnd, P}, {kTransformParamRandomType, P}, {kTransformParamReplicateLastOnly, P},
    {kTransformParamApplyOriginal, P},
};
// 13 parameters
constexpr NodeParamEntry kTransformNode[] = {
    {kTransformParamAnchorXY, P}, {kTransformParamAnchorZ, P}, {kTransformParamPositionX, P},
    {kTransformParamPositionY, P}, {kTransformParamPositionZ, P}, {kTransformParamScaleX, P},
    {kTransformParamScaleY, P}, {kTransformParamScaleZ, P}, {kTransformParamRotationX, P},
    {kTransformParamRotationY, P}, {kTransformParamRotationZ, P}, {kTransformParamParticlesScale, P},
    {kTransformParamParticlesOpacity, P},
};
// 24 parameters
constexpr NodeParamEntry kForcesNodeTurbulence[] = {
    {kAirForceParamTurbulenceType, P}, {kAirForceParamChooseAxis, P}, {kAirForceParamTurbulenceAffect, P},
    {kAirForceParamAffectedProperties, P}, {kAirForceParamTurbulenceRandomize, P},
    {kAirForceParamTurbulenceOriginXY, P}, {kAirForceParamTurbulenceOriginZ, P}, {kAirForceParamPositionOffset, P},
    {kAirForceParamNoiseScale, P}, {kAirForceParamOpacityOffset, P}, {kAirForceParamRotationOffset, P},
    {kAirForceParamNoiseLevels, P}, {kAirForceParamNoiseAmplitude, P}, {kAirForceParamNoiseFrequency, P},
    {kAirForceParamFractalEvolution, P}, {kAirForceParamScaleOffset, P}, {kAirForceParamColorOffset, P},
    {kAirForceParamFractalOffsetX, P}, {kAirForceParamFractalOffsetY, P}, {kAirForceParamFractalOffsetZ, P},
    {kAirForceParamFractalSpeed, P}, {kAirForceParamTurbulenceOverLifePercent, D}, {kAirForceParamSphereSize, P},
    {kAirForceParamSphereFeather, P},
};
// 8 parameters
constexpr NodeParamEntry kLightsNode[] = {
    {7, P}, {8, P}, {9, P}, {10, P}, {11, P}, {12, P}, {13, P}, {14, P},
};
// 28 parameters
constexpr NodeParamEntry kMotionNode[] = {
    {kSpaceForceParamMotionType, P}, {kSpaceForceParamOriginType, P}, {kSpaceForceParamMotionOriginXY, P},
    {kSpaceForceParamMotionOriginZ, P}, {kSpaceForceParamAngleX, P}, {kSpaceForceParamAngleY, P},
    {kSpaceForceParamAngleZ, P}, {kSpaceForceParamSpeed, P}, {kSpaceForceParamMotionStartingWith, P},
    {kSpaceForceParamMotionOverLife, P}, {kSpaceForceParamAmplitude, P}, {kSpaceForceParamFrequency, P},
    {kSpaceForceParamDecay, P}, {kSpaceForceParamBounceInSeconds, P}, {kSpaceForceParamAmplitudeRandom, P},
    {kSpaceForceParamSpeedRandom, P}, {kSpaceForceParamMaxDelaySeconds, P}, {kSpaceForceParamOffsetX, P},
    {kSpaceForceParamOffsetY, P}, {kSpaceForceParamOffsetZ, P}, {kSpaceForceParamMotionSubType, P},
    {kSpaceForceParamMaxDelayPercent, P}, {kSpaceForceParamPositionPercent, P}, {kSpaceForceParamScalePercent, P},
    {kSpaceForceParamBounceOriginType, P}, {kSpaceForceParamBounceRandom, P}, {kSpaceForceParamDelayRandom, P},
    {kSpaceForceParamOrientToPath, P},
};
// 53 parameters
constexpr NodeParamEntry kModelDeformNode[] = {
    {kModelDeformParamFieldPropertiesGroup, P}, {kModelDeformParamFieldPropertiesEnd, P},
    {kModelDeformParamDeformType, P}, {kModelDeformParamOriginXY, P}, {kModelDeformParamOriginZ, P},
    {kModelDeformParamEnclose, P}, {kModelDeformParamSize, P}, {kModelDeformParamSizeY, P},
    {kModelDeformParamSizeZ, P}, {kModelDeformParamAmount, P}, {kModelDeformParamPosition, P},
    {kModelDeformParamDistortAmount, P}, {kModelDeformParamAxis, P}, {kModelDeformParamFeather, P},
    {kModelDeformParamOrientX, P}, {kModelDeformParamOrientY, P}, {kModelDeformParamOrientZ, P},
    {kModelDeformParamMapsGroup, P}, {kModelDeformParamMapsEnd, P}, {kModelDeformParamLayer, D},
    {kModelDeformParamProject, P}, {kModelDeformParamApplyAxis, P}, {kModelDeformParamSizeType, P},
    {kModelDeformParamSampleQuality, P}, {kModelDeformParamOffsetSamplePercent, P},
    {kModelDeformParamDeformAffect, P}, {kModelDeformParamTurbulenceType, P}, {kModelDeformParamChooseAxis, P},
    {kModelDeformParamTurbulenceAffect, P}, {kModelDeformParamTurbulenceOriginXY, P},
    {kModelDeformParamTurbulenceOriginZ, P}, {kModelDeformParamPositionOffset, P}, {kModelDeformParamNoiseScale, P},
    {kModelDeformParamNoiseLevels, P}, {kModelDeformParamNoiseAmplitude, P}, {kModelDeformParamNoiseFrequency, P},
    {kModelDeformParamNoiseEvolution, P}, {kModelDeformParamNoiseOffsetX, P}, {kModelDeformParamNoiseOffsetY, P},
    {kModelDeformParamNoiseOffsetZ, P}, {kModelDeformParamNoiseSpeed, P}, {kModelDeformParamSphereSize, P},
    {kModelDeformParamSphereFeather, P}, {kModelDeformParamNoiseIterations, P}, {kModelDeformParamPositionX, P},
    {kModelDeformParamPositionY, P}, {kModelDeformParamPositionZ, P}, {kModelDeformParamScaleX, P},
    {kModelDeformParamScaleY, P}, {kModelDeformParamScaleZ, P}, {kModelDeformParamAngleX, P},
    {kModelDeformParamAngleY, P}, {kModelDeformParamAngleZ, P},
};
// 40 parameters
constexpr NodeParamEntry kPhysicsForcesNode[] = {
    {kPhysForcesParamType, P}, {kPhysForcesParamVelocityX, P}, {kPhysForcesParamVelocityY, P},
    {kPhysForcesParamVelocityZ, P}, {kPhysForcesParamAngularVelocityX, P}, {kPhysForcesParamAngularVelocityY, P},
    {kPhysForcesParamAngularVelocityZ, P}, {kPhysForcesParamRandomize, P}, {kPhysForcesParamOriginXY, P},
    {kPhysForcesParamOriginZ, P}, {kPhysForcesParamAmount, P}, {kPhysForcesParamSwirl, P},
    {kPhysForcesParamRotationAxis, P}, {kPhysForcesParamAffectOverLife, P}, {kPhysForcesParamSphereSize, P},
    {kPhysForcesParamSphereAffect, P}, {kPhysForcesParamStartingWith, P}, {kPhysForcesParamOriginUse, P},
    {kPhysForcesParamNoiseType, P}, {kPhysForcesParamTurbulenceType, P}, {kPhysForcesParamChooseAxis, P},
    {kPhysForcesParamTurbulenceAffect, P}, {kPhysForcesParamTurbulenceOriginXY, P},
    {kPhysForcesParamTurbulenceOriginZ, P}, {kPhysForcesParamTurbulenceAmount, P}, {kPhysForcesParamNoiseScale, P},
    {kPhysForcesParamNoiseLevels, P}, {kPhysForcesParamNoiseAmplitude, P}, {kPhysForcesParamNoiseFrequency, P},
    {kPhysForcesParamNoiseEvolution, P}, {kPhysForcesParamNoiseOffsetX, P}, {kPhysForcesParamNoiseOffsetY, P},
    {kPhysForcesParamNoiseOffsetZ, P}, {kPhysForcesParamNoiseSpeed, P}, {kPhysForcesParamTurbulenceSphereSize, P},
    {kPhysForcesParamSphereFeather, P}, {kPhysForcesParamSpeedAlongPath, P}, {kPhysForcesParamSpeedRandom, P},
    {kPhysForcesParamMaxDelaySeconds, P}, {kPhysForcesParamDelayRandom, P},
};
// 11 parameters
constexpr NodeParamEntry kPhysicsParamsNode[] = {
    {7, P}, {8, P}, {9, P}, {11, P}, {13, P}, {15, P}, {12, P}, {10, P}, {17, P}, {14, P}, {16, P},
};
// 9 parameters
constexpr NodeParamEntry kReplicatorNode[] = {
    {kTransformParamCopies, P}, {kTransformParamOffsetZPixels, P}, {kTransformParamSizeOffsetPercent, P},
    {kTransformParamRotateZOffsetPercent, P}, {kTransformParamBlur, P}, {kTransformParamColor, P},
    {kTransformParamColorOverLife, P}, {kTransformParamColorRandom, P}, {kTransformParamOpacityOffset, P},
};
// 2 parameters
constexpr NodeParamEntry kSplitterNode[] = {
    {7, P}, {8, P},
};
// 27 parameters
constexpr NodeParamEntry kMaterialNode[] = {
    {7, D}, {33, D}, {8, P}, {15, P}, {11, D}, {9, D}, {10, D}, {14, D}, {12, D}, {13, D}, {26, D}, {16, P},
    {19, P}, {17, D}, {18, D}, {20, P}, {23, P}, {21, D}, {22, D}, {24, P}, {27, P}, {25, D}, {32, D},
    {28, P}, {31, P}, {29, D}, {30, D},
};
// 49 parameters; 25 and 38 have none. Every one the model reads goes to its record.
constexpr NodeParamEntry kModelNode[] = {
    {39, P}, {57, P}, {46, D}, {47, D}, {10, D}, {11, D}, {15, D}, {48, D}, {49, D}, {50, D}, {41, D}, {42, D},
    {43, D}, {44, D}, {45, D}, {30, D}, {33, D}, {32, D}, {29, P}, {36, D}, {35, D}, {37, D}, {34, D}, {54, D},
    {55, D}, {31, D}, {7, D}, {18, D}, {19, D}, {20, D}, {21, D}, {22, D}, {23, D}, {24, D}, {8, P}, {26, D},
    {27, D}, {17, P}, {28, P}, {12, D}, {13, D}, {9, P}, {16, P}, {51, D}, {40, D}, {14, D}, {52, D}, {53, D},
    {56, P},
};
// 25 parameters; 29 is the layer set, fed by name and never redirected.
constexpr NodeParamEntry kOverrideNode[] = {
    {8, P}, {31, P}, {7, P}, {9, P}, {10, P}, {11, P}, {12, P}, {13, P}, {14, P}, {15, P}, {16, P}, {17, P},
    {18, P}, {19, P}, {20, P}, {21, P}, {22, P}, {23, P}, {25, P}, {26, P}, {27, P}, {28, P}, {29, P},
    {24, P}, {30, P},
};
// 2 parameters
constexpr NodeParamEntry kUIGroupNode[] = {
    {7, P}, {8, P},
};
// clang-format on

constexpr NodeParamList kLists[] = {
    {"EmitterNode", kEmitterNode},
    {"AuxilaryNode", kAuxilaryNode},
    {"ParticleNode", kParticleNode},
    {"ForcesNode", kForcesNode},
    {"FieldsNode", kFieldsNode},
    {"ReplicatorEmitterNode", kReplicatorEmitterNode},
    {"TransformNode", kTransformNode},
    {"ForcesNodeTurbulence", kForcesNodeTurbulence},
    {"LightsNode", kLightsNode},
    {"MotionNode", kMotionNode},
    {"ModelDeformNode", kModelDeformNode},
    {"PhysicsForcesNode", kPhysicsForcesNode},
    {"PhysicsParamsNode", kPhysicsParamsNode},
    {"ReplicatorNode", kReplicatorNode},
    {"SplitterNode", kSplitterNode},
    {"MaterialNode", kMaterialNode},
    {"ModelNode", kModelNode},
    {"UIGroupNode", kUIGroupNode},
    {"OverrideNode", kOverrideNode},
};

} // namespace

const std::span<const NodeParamList> kNodeParamLists(kLists);

const NodeParamList* FindNodeParamList(const char* className) {
    return FindClassRow(kLists, className);
}
