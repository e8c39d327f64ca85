#include "nodes/tables/EmitterParticleBindings.h"

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "nodes/NodeKinds.h"

namespace {

// A row binding an index to a record member, listed under a name.
#define QV_EMITTER(index, name, member) QV_RECORD_BINDING(SimEmitterData, index, name, member)
#define QV_PARTICLE(index, name, member) QV_RECORD_BINDING(SimParticleData, index, name, member)

// clang-format off
const EmitterBinding kEmitter[] = {
    QV_EMITTER(kEmitterParamType, "emitter type", emitterType),
    QV_EMITTER(kEmitterParamEmitting, "emitting type", emittingType),
    QV_EMITTER(kEmitterParamStartingWith, "origin name filter", originNameFilter),
    QV_EMITTER(kEmitterParamParticlesPerSecond, "rate", rate),
    QV_EMITTER(kEmitterParamOriginXY, "origin XY", originXY),
    QV_EMITTER(kEmitterParamOriginZ, "origin Z", originZ),
    QV_EMITTER(kEmitterParamOriginTimeSample, "origin time sample", originTimeSample),
    QV_EMITTER(kEmitterParamAngleX, "angle X", angleX),
    QV_EMITTER(kEmitterParamAngleY, "angle Y", angleY),
    QV_EMITTER(kEmitterParamAngleZ, "angle Z", angleZ),
    QV_EMITTER(kEmitterParamSizeX, "size X", sizeX),
    QV_EMITTER(kEmitterParamSizeY, "size Y", sizeY),
    QV_EMITTER(kEmitterParamSizeZ, "size Z", sizeZ),
    QV_EMITTER(kEmitterParamDirectionSpan, "direction cone", directionCone),
    QV_EMITTER(kEmitterParamSpeed, "velocity", velocity),
    QV_EMITTER(kEmitterParamSpeedOverLife, "velocity over life", velocityOverLife),
    QV_EMITTER(kEmitterParamSpeedRandom, "velocity random", velocityRandom),
    QV_EMITTER(kEmitterParamInertia, "velocity from motion", velocityFromMotion),
    QV_EMITTER(kEmitterParamDirection, "direction", direction),
    QV_EMITTER(kEmitterParamRandomSeed, "seed", seed),
    QV_EMITTER(kEmitterParamGridX, "grid X", gridX),
    QV_EMITTER(kEmitterParamGridY, "grid Y", gridY),
    QV_EMITTER(kEmitterParamGridZ, "grid Z", gridZ),
    QV_EMITTER(kEmitterParamGridShiftX, "grid shift X", gridShiftX),
    QV_EMITTER(kEmitterParamGridShiftY, "grid shift Y", gridShiftY),
    QV_EMITTER(kEmitterParamGridType, "grid type", gridType),
    QV_EMITTER(kEmitterParamRingParticles, "ring count", ringCount),
    QV_EMITTER(kEmitterParamSplineSamples, "shape samples", shapeSamples),
    QV_EMITTER(kEmitterParamLayerPathOutTime, "shape out time", shapeOutTime),
    QV_EMITTER(kEmitterParamLayerPathRandomize, "shape randomize", shapeRandomize),
    QV_EMITTER(kEmitterParamSpeedAlongPath, "path speed", pathSpeed),
    QV_EMITTER(kEmitterParamSpeedRandomness, "path speed random", pathSpeedRandom),
    QV_EMITTER(kEmitterParamEmitType, "model emit type", modelEmitType),
    QV_EMITTER(kEmitterParamObjectOriginXY, "model origin XY", modelOriginXY),
    QV_EMITTER(kEmitterParamObjectOriginZ, "model origin Z", modelOriginZ),
    QV_EMITTER(kEmitterParamObjectAngleX, "model angle X", modelAngleX),
    QV_EMITTER(kEmitterParamObjectAngleY, "model angle Y", modelAngleY),
    QV_EMITTER(kEmitterParamObjectAngleZ, "model angle Z", modelAngleZ),
    QV_EMITTER(kEmitterParamSize, "model size", modelSize),
    QV_EMITTER(kEmitterParamEdgesSubdivide, "model subdivide", modelSubdivide),
    QV_EMITTER(kEmitterParamSubdivideBy, "model subdivide type", modelSubdivideType),
    QV_EMITTER(kEmitterParamSurfaceDensity, "model surface pick type", modelSurfacePickType),
    QV_EMITTER(kEmitterParamCenter, "model snap to centre", modelSnapToCentre),
    QV_EMITTER(kEmitterParamNormalizeScale, "model normalize to size", modelNormalizeToSize),
    QV_EMITTER(kEmitterParamFileName, "emitter file", emitterFile),
    QV_EMITTER(kEmitterParamLoadSequence, "model sequence", modelSequence),
    QV_EMITTER(kEmitterParamLayer, "layer", layer),
    QV_EMITTER(kEmitterParamLayerTimeSample, "layer time", layerTime),
    QV_EMITTER(kEmitterParamTextureGets, "layer use", layerUse),
    QV_EMITTER(kEmitterParamPathSampleFrame, "layer link", layerLink),
    QV_EMITTER(kEmitterParamTextMaskEmitType, "layer path emitting type", layerPathEmittingType),
    QV_EMITTER(kEmitterParamPathOffset, "layer path emitting offset", layerPathEmittingOffset),
    QV_EMITTER(kEmitterParamPathTrim, "layer path trim", layerPathTrim),
    QV_EMITTER(kEmitterParamPathTrimEnd, "layer path trim end", layerPathTrimEnd),
    QV_EMITTER(kEmitterParamPathSubdividePixels, "layer path subdivide", layerPathSubdivide),
    QV_EMITTER(kEmitterParamMoveWithEmitter, "move with layer over life", moveWithLayerOverLife),
    QV_EMITTER(kEmitterParamOrientX, "orientation X", orientationX),
    QV_EMITTER(kEmitterParamOrientY, "orientation Y", orientationY),
    QV_EMITTER(kEmitterParamOrientZ, "orientation Z", orientationZ),
    QV_EMITTER(kEmitterParamLoopSequence, "model sequence loop", modelSequenceLoop),
    QV_EMITTER(kEmitterParamOffsetSequenceFrames, "model sequence offset", modelSequenceOffset),
    QV_EMITTER(kEmitterParamFlipX, "model flip X", modelFlipX),
    QV_EMITTER(kEmitterParamFlipY, "model flip Y", modelFlipY),
    QV_EMITTER(kEmitterParamFlipZ, "model flip Z", modelFlipZ),
};

const EmitterBinding kAuxilary[] = {
    QV_EMITTER(kEmitterParamEmitChance, "secondary percent", secondaryPercent),
    QV_EMITTER(kEmitterParamEmitLifeStart, "secondary start time", secondaryStartTime),
    QV_EMITTER(kEmitterParamEmitLifeEnd, "secondary end time", secondaryEndTime),
    QV_EMITTER(kEmitterParamLifePercent, "life from main", lifeFromMain),
    QV_EMITTER(kEmitterParamVelocityPercent, "motion from main", motionFromMain),
    QV_EMITTER(kEmitterParamColorOverLifePercent, "colour from main", colourFromMain),
    QV_EMITTER(kEmitterParamSizePercent, "size from main", sizeFromMain),
};

const ParticleBinding kParticle[] = {
    QV_PARTICLE(kParticleParamShape, "particle type", particleType),
    QV_PARTICLE(kParticleParamLifeSeconds, "life", life),
    QV_PARTICLE(kParticleParamLifeRandom, "life random", lifeRandom),
    QV_PARTICLE(kParticleParamSizePixels, "size", size),
    QV_PARTICLE(kParticleParamSizeYPixels, "size Y", sizeY),
    QV_PARTICLE(kParticleParamUseTextureRatio, "size ratio from texture", sizeRatioFromTexture),
    QV_PARTICLE(kParticleParamIgnorePerspective, "ignore perspective", ignorePerspective),
    QV_PARTICLE(kParticleParamSizeRandom, "size random", sizeRandom),
    QV_PARTICLE(kParticleParamOverLifeSize, "size over life", sizeOverLife),
    QV_PARTICLE(kParticleParamParticleOpacity, "opacity", opacity),
    QV_PARTICLE(kParticleParamOpacityRandom, "opacity random", opacityRandom),
    QV_PARTICLE(kParticleParamOverLifeOpacity, "opacity over life", opacityOverLife),
    QV_PARTICLE(kParticleParamColor, "colour", colour),
    QV_PARTICLE(kParticleParamColorGradient, "colour over life", colourOverLife),
    QV_PARTICLE(kParticleParamColorType, "use colour gradient", useColourGradient),
    QV_PARTICLE(kParticleParamParticleFeather, "feather", feather),
    QV_PARTICLE(kParticleParamTransferMode, "transfer mode", transferMode),
    QV_PARTICLE(kParticleParamOrientTo, "orientation type", orientationType),
    QV_PARTICLE(kParticleParamStartingWith, "orientation name filter", orientationNameFilter),
    QV_PARTICLE(kParticleParamAngleX, "rotation X", rotationX),
    QV_PARTICLE(kParticleParamAngleY, "rotation Y", rotationY),
    QV_PARTICLE(kParticleParamAngleZ, "rotation Z", rotationZ),
    QV_PARTICLE(kParticleParamAngleRandom, "rotation random", rotationRandom),
    QV_PARTICLE(kParticleParamSpeedX, "rotation speed X", rotationSpeedX),
    QV_PARTICLE(kParticleParamSpeedY, "rotation speed Y", rotationSpeedY),
    QV_PARTICLE(kParticleParamSpeedZ, "rotation speed Z", rotationSpeedZ),
    QV_PARTICLE(kParticleParamRotationSpeedRandom, "rotation speed random", rotationSpeedRandom),
    QV_PARTICLE(kParticleParamRotationOverLife, "rotation over life", rotationOverLife),
    QV_PARTICLE(kParticleParamLimitTo2D, "2D rotation", rotation2D),
    QV_PARTICLE(kParticleParamAnchorXPercent, "quad anchor X", quadAnchorX),
    QV_PARTICLE(kParticleParamAnchorYPercent, "quad anchor Y", quadAnchorY),
    QV_PARTICLE(kParticleParamUpAxis, "up vector", upVector),
    QV_PARTICLE(kParticleParamLayer, "texture layer", textureLayer),
    QV_PARTICLE(kParticleParamDarkSide, "texture dark side layer", textureDarkSideLayer),
    QV_PARTICLE(kParticleParamTextureTimeSample, "texture layer time", textureLayerTime),
    QV_PARTICLE(kParticleParamTextureColorUse, "texture colour use", textureColourUse),
    QV_PARTICLE(kParticleParamPreserveTransparency, "preserve opacity", preserveOpacity),
    QV_PARTICLE(kParticleParamOffset, "spline offset", splineOffset),
    QV_PARTICLE(kParticleParamPathColor, "colour over path", colourOverPath),
    QV_PARTICLE(kParticleParamColorMixPathLife, "colour mix over life", colourMixOverLife),
    QV_PARTICLE(kParticleParamPathSize, "size over path", sizeOverPath),
    QV_PARTICLE(kParticleParamPathOpacity, "opacity over path", opacityOverPath),
    QV_PARTICLE(kParticleParamOnOff, "shadow on", shadowOn),
    QV_PARTICLE(kParticleParamShadowsOnly, "shadow only", shadowOnly),
    QV_PARTICLE(kParticleParamLightsStartingWith, "shadow name filter", shadowNameFilter),
    QV_PARTICLE(kParticleParamBlur, "shadow blur", shadowBlur),
    QV_PARTICLE(kParticleParamShadowSize, "shadow size", shadowSize),
    QV_PARTICLE(kParticleParamDistance, "shadow distance", shadowDistance),
    QV_PARTICLE(kParticleParamShadowOpacity, "shadow opacity", shadowOpacity),
    QV_PARTICLE(kParticleParamFrontOpacity, "shadow front opacity", shadowFrontOpacity),
    QV_PARTICLE(kParticleParamShadowColor, "shadow colour", shadowColour),
    QV_PARTICLE(kParticleParamCircles, "cloud circle count", cloudCircleCount),
    QV_PARTICLE(kParticleParamAspect, "cloud size X", cloudSizeX),
    QV_PARTICLE(kParticleParamDensity, "cloud size Y", cloudSizeY),
    QV_PARTICLE(kParticleParamShiftSeed, "seed shift", seedShift),
    QV_PARTICLE(kParticleParamBirthChance, "birth chance", birthChance),
};
// clang-format on

#undef QV_PARTICLE
#undef QV_EMITTER

} // namespace

const std::span<const EmitterBinding> kEmitterBindings(kEmitter);
const std::span<const EmitterBinding> kAuxilaryBindings(kAuxilary);
const std::span<const ParticleBinding> kParticleBindings(kParticle);

bool RebindEmitterParticleRecord(NodeWithExternalControls* node) {
    if (auto* particle = dynamic_cast<ParticleNode*>(node)) {
        RebindRecord(kParticleBindings, particle->particleRecord, particle->externalControls);
        return true;
    }
    if (auto* emitter = dynamic_cast<EmitterNode*>(node)) {
        RebindRecord(kEmitterBindings, emitter->emitterRecord, emitter->externalControls);
        RebindRecord(kAuxilaryBindings, emitter->emitterRecord, emitter->externalControls);
        return true;
    }
    return false;
}
