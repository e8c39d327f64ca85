#include "nodes/tables/NodeAppearanceTables.h"

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_model_deform/params/ModelDeformControlsParamRows.h"
#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "Quorvale_controls_phys_forces/params/PhysForcesControlsParamRows.h"
#include "Quorvale_controls_spaceforce/params/SpaceForceControlsParamRows.h"
#include "Quorvale_controls_transform/params/TransformControlsParamRows.h"

namespace {

// Writes `list` and a closing 0 into `out` (room entries at most).
void WriteList(std::span<const A_long> list, A_long* out, std::size_t room) {
    if (out == nullptr || room == 0)
        return;
    std::size_t n = 0;
    for (; n < list.size() && n + 1 < room; ++n)
        out[n] = list[n];
    out[n] = 0;
}

namespace emitter {
// clang-format off
constexpr A_long kBaselineHide[] = {
    kEmitterParamSizeX, kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamRingParticles,
    kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup, kEmitterParamObjectPropertiesGroup,
    kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kShow1[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ,
};
constexpr A_long kHide1[] = {
    kEmitterParamSizeX, kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamRingParticles,
    kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup, kEmitterParamObjectPropertiesGroup,
    kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kShow2_3[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX, kEmitterParamSizeY,
    kEmitterParamSizeZ,
};
constexpr A_long kHide2_3[] = {
    kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup,
    kEmitterParamObjectPropertiesGroup, kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kShow4[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
    kEmitterParamSizeZ, kEmitterParamLayerPropertiesGroup,
};
constexpr A_long kHide4[] = {
    kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup,
    kEmitterParamObjectPropertiesGroup, kEmitterParamSizeX, kEmitterParamSizeY, kEmitterParamStartingWith,
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ,
};
constexpr A_long kShow5[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeZ,
    kEmitterParamLayerPropertiesGroup, kEmitterParamPathPropertiesGroup, kEmitterParamPathSubdividePixels,
    kEmitterParamTextMaskEmitType,
};
constexpr A_long kHide5[] = {
    kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup, kEmitterParamSizeX, kEmitterParamSizeY,
    kEmitterParamObjectPropertiesGroup, kEmitterParamSplineSamples, kEmitterParamLayerPathOutTime,
    kEmitterParamLayerPathRandomize, kEmitterParamStartingWith,
};
constexpr A_long kShow6[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX, kEmitterParamSizeY,
    kEmitterParamSizeZ, kEmitterParamGridPropertiesGroup,
};
constexpr A_long kHide6[] = {
    kEmitterParamRingParticles, kEmitterParamPathPropertiesGroup, kEmitterParamObjectPropertiesGroup,
    kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kShow7[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamStartingWith, kEmitterParamParticlesPerSecond,
    kEmitterParamOriginXY, kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed,
    kEmitterParamSpeedOverLife, kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection,
    kEmitterParamRandomSeed,
};
constexpr A_long kHide7[] = {
    kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup,
    kEmitterParamObjectPropertiesGroup, kEmitterParamLayerPropertiesGroup, kEmitterParamSizeX, kEmitterParamSizeY,
    kEmitterParamSizeZ, kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ,
};
constexpr A_long kShow8[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX, kEmitterParamSizeY,
    kEmitterParamSizeZ, kEmitterParamRingParticles,
};
constexpr A_long kHide8[] = {
    kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup, kEmitterParamObjectPropertiesGroup,
    kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kShow9[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX,
    kEmitterParamObjectPropertiesGroup,
};
constexpr A_long kHide9[] = {
    kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup,
    kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith, kEmitterParamSizeY, kEmitterParamSizeZ,
};
constexpr A_long kShow10[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamStartingWith,
    kEmitterParamPathPropertiesGroup, kEmitterParamSplineSamples,
};
constexpr A_long kHide10[] = {
    kEmitterParamGridPropertiesGroup, kEmitterParamRingParticles, kEmitterParamObjectPropertiesGroup,
    kEmitterParamSizeX, kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamPathSubdividePixels,
    kEmitterParamTextMaskEmitType, kEmitterParamLayerPathOutTime, kEmitterParamLayerPathRandomize,
    kEmitterParamLayerPropertiesGroup,
};
constexpr A_long kShow11[] = {
    kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamLayerPropertiesGroup,
    kEmitterParamStartingWith, kEmitterParamPathPropertiesGroup, kEmitterParamLayerPathOutTime,
    kEmitterParamSplineSamples,
};
constexpr A_long kHide11[] = {
    kEmitterParamGridPropertiesGroup, kEmitterParamRingParticles, kEmitterParamObjectPropertiesGroup,
    kEmitterParamSizeX, kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamPathSubdividePixels,
    kEmitterParamTextMaskEmitType, kEmitterParamLayerPathRandomize,
};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2, 3}), kShow2_3, kHide2_3},
    {NodeAppearanceValues({4}), kShow4, kHide4},
    {NodeAppearanceValues({5}), kShow5, kHide5},
    {NodeAppearanceValues({6}), kShow6, kHide6},
    {NodeAppearanceValues({7}), kShow7, kHide7},
    {NodeAppearanceValues({8}), kShow8, kHide8},
    {NodeAppearanceValues({9}), kShow9, kHide9},
    {NodeAppearanceValues({10}), kShow10, kHide10},
    {NodeAppearanceValues({11}), kShow11, kHide11},
};
// clang-format on
} // namespace emitter

namespace auxilary {
// clang-format off
constexpr A_long kBaselineShow[] = {
    kEmitterParamAuxiliaryGroup, kEmitterParamEmitting, kEmitterParamParticlesPerSecond, kEmitterParamOriginXY,
    kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed, kEmitterParamSpeedOverLife,
    kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection, kEmitterParamRandomSeed,
};
constexpr A_long kBaselineHide[] = {
    kEmitterParamType, kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX,
    kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup,
    kEmitterParamPathPropertiesGroup, kEmitterParamObjectPropertiesGroup, kEmitterParamLayerPropertiesGroup,
    kEmitterParamStartingWith,
};
constexpr A_long kShow1[] = {
    kEmitterParamAuxiliaryGroup, kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond,
    kEmitterParamOriginXY, kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed,
    kEmitterParamSpeedOverLife, kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection,
    kEmitterParamRandomSeed,
};
constexpr A_long kHide1[] = {
    kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX, kEmitterParamSizeY,
    kEmitterParamSizeZ, kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup,
    kEmitterParamPathPropertiesGroup, kEmitterParamObjectPropertiesGroup, kEmitterParamLayerPropertiesGroup,
    kEmitterParamStartingWith,
};
constexpr A_long kShow2_3[] = {
    kEmitterParamAuxiliaryGroup, kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond,
    kEmitterParamOriginXY, kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed,
    kEmitterParamSpeedOverLife, kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection,
    kEmitterParamRandomSeed, kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX,
    kEmitterParamSizeY, kEmitterParamSizeZ,
};
constexpr A_long kHide2_3[] = {
    kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup,
    kEmitterParamObjectPropertiesGroup, kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kShow4_5[] = {
    kEmitterParamAuxiliaryGroup, kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond,
    kEmitterParamOriginXY, kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed,
    kEmitterParamSpeedOverLife, kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection,
    kEmitterParamRandomSeed, kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX,
    kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kHide4_5[] = {
    kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup,
    kEmitterParamObjectPropertiesGroup,
};
constexpr A_long kShow6[] = {
    kEmitterParamAuxiliaryGroup, kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond,
    kEmitterParamOriginXY, kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed,
    kEmitterParamSpeedOverLife, kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection,
    kEmitterParamRandomSeed, kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX,
    kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamGridPropertiesGroup,
};
constexpr A_long kHide6[] = {
    kEmitterParamRingParticles, kEmitterParamPathPropertiesGroup, kEmitterParamObjectPropertiesGroup,
    kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kShow7[] = {
    kEmitterParamAuxiliaryGroup, kEmitterParamType, kEmitterParamEmitting, kEmitterParamStartingWith,
    kEmitterParamParticlesPerSecond, kEmitterParamOriginXY, kEmitterParamOriginZ, kEmitterParamDirectionSpan,
    kEmitterParamSpeed, kEmitterParamSpeedOverLife, kEmitterParamSpeedRandom, kEmitterParamInertia,
    kEmitterParamDirection, kEmitterParamRandomSeed, kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ,
    kEmitterParamSizeX, kEmitterParamSizeY, kEmitterParamSizeZ,
};
constexpr A_long kHide7[] = {
    kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup,
    kEmitterParamObjectPropertiesGroup, kEmitterParamLayerPropertiesGroup,
};
constexpr A_long kShow8[] = {
    kEmitterParamAuxiliaryGroup, kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond,
    kEmitterParamOriginXY, kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed,
    kEmitterParamSpeedOverLife, kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection,
    kEmitterParamRandomSeed, kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX,
    kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamRingParticles,
};
constexpr A_long kHide8[] = {
    kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup, kEmitterParamObjectPropertiesGroup,
    kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kShow9[] = {
    kEmitterParamAuxiliaryGroup, kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond,
    kEmitterParamOriginXY, kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed,
    kEmitterParamSpeedOverLife, kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection,
    kEmitterParamRandomSeed, kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX,
    kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamObjectPropertiesGroup,
};
constexpr A_long kHide9[] = {
    kEmitterParamRingParticles, kEmitterParamGridPropertiesGroup, kEmitterParamPathPropertiesGroup,
    kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
};
constexpr A_long kShow10_11[] = {
    kEmitterParamAuxiliaryGroup, kEmitterParamType, kEmitterParamEmitting, kEmitterParamParticlesPerSecond,
    kEmitterParamOriginXY, kEmitterParamOriginZ, kEmitterParamDirectionSpan, kEmitterParamSpeed,
    kEmitterParamSpeedOverLife, kEmitterParamSpeedRandom, kEmitterParamInertia, kEmitterParamDirection,
    kEmitterParamRandomSeed, kEmitterParamAngleX, kEmitterParamAngleY, kEmitterParamAngleZ, kEmitterParamSizeX,
    kEmitterParamSizeY, kEmitterParamSizeZ, kEmitterParamLayerPropertiesGroup, kEmitterParamStartingWith,
    kEmitterParamPathPropertiesGroup,
};
constexpr A_long kHide10_11[] = {
    kEmitterParamGridPropertiesGroup, kEmitterParamRingParticles, kEmitterParamObjectPropertiesGroup,
};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2, 3}), kShow2_3, kHide2_3},
    {NodeAppearanceValues({4, 5}), kShow4_5, kHide4_5},
    {NodeAppearanceValues({6}), kShow6, kHide6},
    {NodeAppearanceValues({7}), kShow7, kHide7},
    {NodeAppearanceValues({8}), kShow8, kHide8},
    {NodeAppearanceValues({9}), kShow9, kHide9},
    {NodeAppearanceValues({10, 11}), kShow10_11, kHide10_11},
};
// clang-format on
} // namespace auxilary

namespace particle {
// clang-format off
constexpr A_long kBaselineHide[] = {
    kParticleParamRotationPropertiesGroup, kParticleParamTextureGroup, kParticleParamSizeYPixels,
};
constexpr A_long kHide1[] = {
    kParticleParamRotationPropertiesGroup, kParticleParamTextureGroup, kParticleParamCloudPropertiesGroup,
    kParticleParamSizeYPixels,
};
constexpr A_long kShow2[] = {
    kParticleParamRotationPropertiesGroup, kParticleParamSizeYPixels,
};
constexpr A_long kHide2[] = {
    kParticleParamTextureGroup, kParticleParamCloudPropertiesGroup,
};
constexpr A_long kShow3[] = {
    kParticleParamCloudPropertiesGroup,
};
constexpr A_long kHide3[] = {
    kParticleParamRotationPropertiesGroup, kParticleParamTextureGroup, kParticleParamSizeYPixels,
};
constexpr A_long kShow4[] = {
    kParticleParamRotationPropertiesGroup, kParticleParamTextureGroup, kParticleParamSizeYPixels,
};
constexpr A_long kHide4[] = {
    kParticleParamCloudPropertiesGroup,
};
constexpr A_long kShow5_6[] = {
    kParticleParamRotationPropertiesGroup, kParticleParamSizeYPixels,
};
constexpr A_long kHide5_6[] = {
    kParticleParamTextureGroup, kParticleParamCloudPropertiesGroup,
};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), {}, kHide1},
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({4}), kShow4, kHide4},
    {NodeAppearanceValues({5, 6}), kShow5_6, kHide5_6},
};
// clang-format on
} // namespace particle

namespace fields {
// clang-format off
constexpr A_long kBaselineHide[] = {
    kSpaceForceParamBendAmount, kSpaceForceParamStretchAmount, kSpaceForceParamTwisterAmount,
    kSpaceForceParamSpiralType, kSpaceForceParamSpiralAmount, kSpaceForceParamTwistAmount,
    kSpaceForceParamTwistDistance, kSpaceForceParamSpiralSizeAmount, kSpaceForceParamMapsGroup,
    kSpaceForceParamObjectPropertiesGroup, kSpaceForceParamProjectionType, kSpaceForceParamAxis,
    kSpaceForceParamFieldAffect,
};
constexpr A_long kShow1_2[] = {
    kSpaceForceParamFieldType, kSpaceForceParamOriginUse, kSpaceForceParamStartingWith, kSpaceForceParamOriginXY,
    kSpaceForceParamOriginZ, kSpaceForceParamFieldSize, kSpaceForceParamSizeY, kSpaceForceParamSizeZ,
    kSpaceForceParamOrientX, kSpaceForceParamOrientY, kSpaceForceParamOrientZ, kSpaceForceParamEnclose,
    kSpaceForceParamAmount, kSpaceForceParamPosition, kSpaceForceParamAffectedSize, kSpaceForceParamParticleColor,
    kSpaceForceParamColor, kSpaceForceParamOpacity, kSpaceForceParamBlur, kSpaceForceParamFeather,
    kSpaceForceParamApplyAngleX, kSpaceForceParamApplyAngleY, kSpaceForceParamApplyAngleZ, kSpaceForceParamScaleX,
    kSpaceForceParamScaleY, kSpaceForceParamScaleZ, kSpaceForceParamAffectOverLife, kSpaceForceParamApplyGroup,
    kSpaceForceParamAffectedPropertiesGroup,
};
constexpr A_long kHide1_2[] = {
    kSpaceForceParamBendAmount, kSpaceForceParamStretchAmount, kSpaceForceParamTwisterAmount,
    kSpaceForceParamObjectOriginZ, kSpaceForceParamSpiralType, kSpaceForceParamSpiralAmount,
    kSpaceForceParamTwistAmount, kSpaceForceParamTwistDistance, kSpaceForceParamProjectionType,
    kSpaceForceParamAxis, kSpaceForceParamMapsGroup, kSpaceForceParamFieldAffect, kSpaceForceParamSpiralSizeAmount,
};
constexpr A_long kShow3_4[] = {
    kSpaceForceParamFieldType, kSpaceForceParamOriginUse, kSpaceForceParamStartingWith, kSpaceForceParamOriginXY,
    kSpaceForceParamOriginZ, kSpaceForceParamFieldSize, kSpaceForceParamOrientX, kSpaceForceParamOrientY,
    kSpaceForceParamOrientZ, kSpaceForceParamAmount, kSpaceForceParamAffectedSize, kSpaceForceParamParticleColor,
    kSpaceForceParamColor, kSpaceForceParamOpacity, kSpaceForceParamBlur, kSpaceForceParamFeather,
    kSpaceForceParamApplyAngleX, kSpaceForceParamApplyAngleY, kSpaceForceParamApplyAngleZ, kSpaceForceParamScaleX,
    kSpaceForceParamScaleY, kSpaceForceParamScaleZ, kSpaceForceParamAxis, kSpaceForceParamAffectedPropertiesGroup,
};
constexpr A_long kHide3_4[] = {
    kSpaceForceParamBendAmount, kSpaceForceParamStretchAmount, kSpaceForceParamTwisterAmount,
    kSpaceForceParamAffectOverLife, kSpaceForceParamObjectPropertiesGroup, kSpaceForceParamSpiralType,
    kSpaceForceParamSpiralAmount, kSpaceForceParamBlur, kSpaceForceParamTwistAmount, kSpaceForceParamTwistDistance,
    kSpaceForceParamSizeY, kSpaceForceParamSizeZ, kSpaceForceParamApplyGroup, kSpaceForceParamProjectionType,
    kSpaceForceParamPosition, kSpaceForceParamEnclose, kSpaceForceParamMapsGroup, kSpaceForceParamFieldAffect,
};
constexpr A_long kShow5[] = {
    kSpaceForceParamFieldType, kSpaceForceParamOriginUse, kSpaceForceParamStartingWith, kSpaceForceParamOriginXY,
    kSpaceForceParamOriginZ, kSpaceForceParamAmount, kSpaceForceParamApplyAngleX, kSpaceForceParamApplyAngleY,
    kSpaceForceParamApplyAngleZ, kSpaceForceParamAffectOverLife, kSpaceForceParamApplyGroup,
};
constexpr A_long kHide5[] = {
    kSpaceForceParamBendAmount, kSpaceForceParamStretchAmount, kSpaceForceParamTwisterAmount,
    kSpaceForceParamSpiralType, kSpaceForceParamSpiralAmount, kSpaceForceParamBlur, kSpaceForceParamTwistAmount,
    kSpaceForceParamTwistDistance, kSpaceForceParamObjectPropertiesGroup, kSpaceForceParamProjectionType,
    kSpaceForceParamAxis, kSpaceForceParamFeather, kSpaceForceParamEnclose, kSpaceForceParamScaleX,
    kSpaceForceParamScaleY, kSpaceForceParamScaleZ, kSpaceForceParamPosition, kSpaceForceParamAffectedSize,
    kSpaceForceParamParticleColor, kSpaceForceParamColor, kSpaceForceParamOpacity, kSpaceForceParamBlur,
    kSpaceForceParamFieldSize, kSpaceForceParamSizeY, kSpaceForceParamSizeZ, kSpaceForceParamOrientX,
    kSpaceForceParamOrientY, kSpaceForceParamOrientZ, kSpaceForceParamAffectedPropertiesGroup,
    kSpaceForceParamMapsGroup, kSpaceForceParamFieldAffect,
};
constexpr A_long kShow6[] = {
    kSpaceForceParamFieldType, kSpaceForceParamOriginUse, kSpaceForceParamStartingWith,
    kSpaceForceParamProjectionType, kSpaceForceParamOriginXY, kSpaceForceParamOriginZ, kSpaceForceParamFieldSize,
    kSpaceForceParamSizeY, kSpaceForceParamSizeZ, kSpaceForceParamOrientX, kSpaceForceParamOrientY,
    kSpaceForceParamOrientZ, kSpaceForceParamEnclose, kSpaceForceParamAmount, kSpaceForceParamPosition,
    kSpaceForceParamAffectedSize, kSpaceForceParamParticleColor, kSpaceForceParamColor, kSpaceForceParamOpacity,
    kSpaceForceParamBlur, kSpaceForceParamFeather, kSpaceForceParamApplyAngleX, kSpaceForceParamApplyAngleY,
    kSpaceForceParamApplyAngleZ, kSpaceForceParamScaleX, kSpaceForceParamScaleY, kSpaceForceParamScaleZ,
    kSpaceForceParamObjectPropertiesGroup, kSpaceForceParamApplyGroup, kSpaceForceParamAffectedPropertiesGroup,
};
constexpr A_long kHide6[] = {
    kSpaceForceParamBendAmount, kSpaceForceParamStretchAmount, kSpaceForceParamTwisterAmount,
    kSpaceForceParamAffectOverLife, kSpaceForceParamSpiralType, kSpaceForceParamSpiralAmount, kSpaceForceParamBlur,
    kSpaceForceParamTwistAmount, kSpaceForceParamTwistDistance, kSpaceForceParamAxis, kSpaceForceParamMapsGroup,
    kSpaceForceParamFieldAffect,
};
constexpr A_long kShow7[] = {
    kSpaceForceParamFieldType, kSpaceForceParamOriginUse, kSpaceForceParamStartingWith, kSpaceForceParamOriginXY,
    kSpaceForceParamOriginZ, kSpaceForceParamOrientX, kSpaceForceParamOrientY, kSpaceForceParamOrientZ,
    kSpaceForceParamAmount, kSpaceForceParamApplyAngleX, kSpaceForceParamApplyAngleY, kSpaceForceParamApplyAngleZ,
    kSpaceForceParamAffectOverLife, kSpaceForceParamBendAmount, kSpaceForceParamAxis,
};
constexpr A_long kHide7[] = {
    kSpaceForceParamStretchAmount, kSpaceForceParamTwisterAmount, kSpaceForceParamObjectPropertiesGroup,
    kSpaceForceParamSpiralType, kSpaceForceParamSpiralAmount, kSpaceForceParamBlur, kSpaceForceParamTwistAmount,
    kSpaceForceParamTwistDistance, kSpaceForceParamProjectionType, kSpaceForceParamScaleX, kSpaceForceParamScaleY,
    kSpaceForceParamScaleZ, kSpaceForceParamFeather, kSpaceForceParamParticleColor, kSpaceForceParamColor,
    kSpaceForceParamOpacity, kSpaceForceParamBlur, kSpaceForceParamPosition, kSpaceForceParamAffectedSize,
    kSpaceForceParamProjectionType, kSpaceForceParamFeather, kSpaceForceParamFieldSize, kSpaceForceParamSizeY,
    kSpaceForceParamSizeZ, kSpaceForceParamEnclose, kSpaceForceParamApplyGroup,
    kSpaceForceParamAffectedPropertiesGroup, kSpaceForceParamMapsGroup, kSpaceForceParamFieldAffect,
};
constexpr A_long kShow8[] = {
    kSpaceForceParamFieldType, kSpaceForceParamOriginUse, kSpaceForceParamStartingWith, kSpaceForceParamOriginXY,
    kSpaceForceParamOriginZ, kSpaceForceParamAmount, kSpaceForceParamOrientX, kSpaceForceParamOrientY,
    kSpaceForceParamOrientZ, kSpaceForceParamApplyAngleX, kSpaceForceParamApplyAngleY, kSpaceForceParamApplyAngleZ,
    kSpaceForceParamAffectOverLife, kSpaceForceParamStretchAmount, kSpaceForceParamAxis,
};
constexpr A_long kHide8[] = {
    kSpaceForceParamBendAmount, kSpaceForceParamTwisterAmount, kSpaceForceParamObjectPropertiesGroup,
    kSpaceForceParamSpiralType, kSpaceForceParamSpiralAmount, kSpaceForceParamBlur, kSpaceForceParamTwistAmount,
    kSpaceForceParamTwistDistance, kSpaceForceParamProjectionType, kSpaceForceParamScaleX, kSpaceForceParamScaleY,
    kSpaceForceParamScaleZ, kSpaceForceParamFeather, kSpaceForceParamParticleColor, kSpaceForceParamColor,
    kSpaceForceParamOpacity, kSpaceForceParamBlur, kSpaceForceParamPosition, kSpaceForceParamAffectedSize,
    kSpaceForceParamFeather, kSpaceForceParamFieldSize, kSpaceForceParamSizeY, kSpaceForceParamSizeZ,
    kSpaceForceParamEnclose, kSpaceForceParamApplyGroup, kSpaceForceParamAffectedPropertiesGroup,
    kSpaceForceParamMapsGroup, kSpaceForceParamFieldAffect,
};
constexpr A_long kShow9[] = {
    kSpaceForceParamFieldType, kSpaceForceParamOriginUse, kSpaceForceParamStartingWith, kSpaceForceParamOriginXY,
    kSpaceForceParamOriginZ, kSpaceForceParamFieldSize, kSpaceForceParamAmount, kSpaceForceParamOrientX,
    kSpaceForceParamOrientY, kSpaceForceParamOrientZ, kSpaceForceParamFeather, kSpaceForceParamApplyAngleX,
    kSpaceForceParamApplyAngleY, kSpaceForceParamApplyAngleZ, kSpaceForceParamAffectOverLife,
    kSpaceForceParamTwisterAmount, kSpaceForceParamAxis, kSpaceForceParamFieldAffect,
};
constexpr A_long kHide9[] = {
    kSpaceForceParamBendAmount, kSpaceForceParamStretchAmount, kSpaceForceParamSpiralType,
    kSpaceForceParamSpiralAmount, kSpaceForceParamBlur, kSpaceForceParamTwistAmount, kSpaceForceParamTwistDistance,
    kSpaceForceParamProjectionType, kSpaceForceParamScaleX, kSpaceForceParamScaleY, kSpaceForceParamScaleZ,
    kSpaceForceParamFeather, kSpaceForceParamParticleColor, kSpaceForceParamColor, kSpaceForceParamOpacity,
    kSpaceForceParamBlur, kSpaceForceParamPosition, kSpaceForceParamAffectedSize,
    kSpaceForceParamObjectPropertiesGroup, kSpaceForceParamSizeY, kSpaceForceParamSizeZ, kSpaceForceParamEnclose,
    kSpaceForceParamApplyGroup, kSpaceForceParamAffectedPropertiesGroup, kSpaceForceParamMapsGroup,
};
constexpr A_long kShow10[] = {
    kSpaceForceParamFieldType, kSpaceForceParamOriginUse, kSpaceForceParamStartingWith,
    kSpaceForceParamProjectionType, kSpaceForceParamOriginXY, kSpaceForceParamOriginZ, kSpaceForceParamFieldSize,
    kSpaceForceParamSizeY, kSpaceForceParamSizeZ, kSpaceForceParamOrientX, kSpaceForceParamOrientY,
    kSpaceForceParamOrientZ, kSpaceForceParamEnclose, kSpaceForceParamAmount, kSpaceForceParamTwistAmount,
    kSpaceForceParamTwistDistance, kSpaceForceParamSpiralType, kSpaceForceParamSpiralAmount,
    kSpaceForceParamSpiralSizeAmount, kSpaceForceParamFeather, kSpaceForceParamApplyAngleX,
    kSpaceForceParamApplyAngleY, kSpaceForceParamApplyAngleZ, kSpaceForceParamScaleX, kSpaceForceParamScaleY,
    kSpaceForceParamScaleZ, kSpaceForceParamAxis,
};
constexpr A_long kHide10[] = {
    kSpaceForceParamBendAmount, kSpaceForceParamStretchAmount, kSpaceForceParamTwisterAmount,
    kSpaceForceParamAffectOverLife, kSpaceForceParamPosition, kSpaceForceParamAffectedSize,
    kSpaceForceParamParticleColor, kSpaceForceParamColor, kSpaceForceParamOpacity, kSpaceForceParamBlur,
    kSpaceForceParamObjectPropertiesGroup, kSpaceForceParamProjectionType, kSpaceForceParamFeather,
    kSpaceForceParamMapsGroup, kSpaceForceParamFieldAffect,
};
constexpr A_long kShow11[] = {
    kSpaceForceParamFieldType, kSpaceForceParamOriginUse, kSpaceForceParamStartingWith, kSpaceForceParamOriginXY,
    kSpaceForceParamOriginZ, kSpaceForceParamFieldSize, kSpaceForceParamSizeY, kSpaceForceParamSizeZ,
    kSpaceForceParamAmount, kSpaceForceParamPosition, kSpaceForceParamAffectedSize, kSpaceForceParamParticleColor,
    kSpaceForceParamColor, kSpaceForceParamOpacity, kSpaceForceParamBlur, kSpaceForceParamAffectOverLife,
    kSpaceForceParamMapsGroup, kSpaceForceParamOrientX, kSpaceForceParamOrientY, kSpaceForceParamOrientZ,
    kSpaceForceParamAffectedPropertiesGroup,
};
constexpr A_long kHide11[] = {
    kSpaceForceParamBendAmount, kSpaceForceParamStretchAmount, kSpaceForceParamTwisterAmount,
    kSpaceForceParamSpiralType, kSpaceForceParamSpiralAmount, kSpaceForceParamTwistAmount,
    kSpaceForceParamTwistDistance, kSpaceForceParamObjectPropertiesGroup, kSpaceForceParamProjectionType,
    kSpaceForceParamApplyGroup, kSpaceForceParamAxis, kSpaceForceParamFeather, kSpaceForceParamEnclose,
    kSpaceForceParamProjectionType, kSpaceForceParamFieldAffect,
};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1, 2}), kShow1_2, kHide1_2},
    {NodeAppearanceValues({3, 4}), kShow3_4, kHide3_4},
    {NodeAppearanceValues({5}), kShow5, kHide5},
    {NodeAppearanceValues({6}), kShow6, kHide6},
    {NodeAppearanceValues({7}), kShow7, kHide7},
    {NodeAppearanceValues({8}), kShow8, kHide8},
    {NodeAppearanceValues({9}), kShow9, kHide9},
    {NodeAppearanceValues({10}), kShow10, kHide10},
    {NodeAppearanceValues({11}), kShow11, kHide11},
};
// clang-format on
} // namespace fields

namespace motion {
// clang-format off
constexpr A_long kBaselineHide[] = {
    kSpaceForceParamOriginType, kSpaceForceParamLayer, kSpaceForceParamMotionOriginXY,
    kSpaceForceParamMotionOriginZ, kSpaceForceParamAngleX, kSpaceForceParamAngleY, kSpaceForceParamAngleZ,
    kSpaceForceParamMotionSubType, kSpaceForceParamFrequency, kSpaceForceParamAmplitude, kSpaceForceParamDecay,
    kSpaceForceParamAmplitudeRandom, kSpaceForceParamBounceInSeconds, kSpaceForceParamOffsetX,
    kSpaceForceParamOffsetY, kSpaceForceParamOffsetZ, kSpaceForceParamAngleRandom, kSpaceForceParamMaxDelayPercent,
    kSpaceForceParamPositionPercent, kSpaceForceParamScalePercent, kSpaceForceParamBounceOriginType,
    kSpaceForceParamBounceRandom,
};
constexpr A_long kShow1[] = {
    kSpaceForceParamMotionType, kSpaceForceParamMotionStartingWith, kSpaceForceParamSpeed,
    kSpaceForceParamMotionOverLife, kSpaceForceParamOrientToPath, kSpaceForceParamMaxDelaySeconds,
    kSpaceForceParamSpeedRandom, kSpaceForceParamDelayRandom,
};
constexpr A_long kHide1[] = {
    kSpaceForceParamOriginType, kSpaceForceParamLayer, kSpaceForceParamMotionOriginXY,
    kSpaceForceParamMotionOriginZ, kSpaceForceParamAngleX, kSpaceForceParamAngleY, kSpaceForceParamAngleZ,
    kSpaceForceParamMotionSubType, kSpaceForceParamFrequency, kSpaceForceParamAmplitude, kSpaceForceParamDecay,
    kSpaceForceParamAmplitudeRandom, kSpaceForceParamBounceInSeconds, kSpaceForceParamOffsetX,
    kSpaceForceParamOffsetY, kSpaceForceParamOffsetZ, kSpaceForceParamAngleRandom, kSpaceForceParamMaxDelayPercent,
    kSpaceForceParamPositionPercent, kSpaceForceParamScalePercent, kSpaceForceParamBounceOriginType,
    kSpaceForceParamBounceRandom,
};
constexpr A_long kShow2[] = {
    kSpaceForceParamMotionType, kSpaceForceParamOriginType, kSpaceForceParamMotionOriginXY,
    kSpaceForceParamMotionOriginZ, kSpaceForceParamAngleX, kSpaceForceParamAngleY, kSpaceForceParamAngleZ,
    kSpaceForceParamSpeed, kSpaceForceParamMotionOverLife, kSpaceForceParamSpeedRandom, kSpaceForceParamOffsetX,
    kSpaceForceParamOffsetY, kSpaceForceParamOffsetZ,
};
constexpr A_long kHide2[] = {
    kSpaceForceParamMotionStartingWith, kSpaceForceParamLayer, kSpaceForceParamMotionSubType,
    kSpaceForceParamFrequency, kSpaceForceParamAmplitude, kSpaceForceParamDecay, kSpaceForceParamAmplitudeRandom,
    kSpaceForceParamMaxDelaySeconds, kSpaceForceParamBounceInSeconds, kSpaceForceParamAngleRandom,
    kSpaceForceParamMaxDelayPercent, kSpaceForceParamPositionPercent, kSpaceForceParamScalePercent,
    kSpaceForceParamBounceOriginType, kSpaceForceParamBounceRandom, kSpaceForceParamDelayRandom,
    kSpaceForceParamOrientToPath,
};
constexpr A_long kShow3[] = {
    kSpaceForceParamMotionType, kSpaceForceParamOriginType, kSpaceForceParamMotionOriginXY,
    kSpaceForceParamMotionOriginZ, kSpaceForceParamAngleX, kSpaceForceParamAngleY, kSpaceForceParamAngleZ,
    kSpaceForceParamSpeed, kSpaceForceParamMotionSubType, kSpaceForceParamFrequency, kSpaceForceParamAmplitude,
    kSpaceForceParamDecay, kSpaceForceParamAmplitudeRandom, kSpaceForceParamSpeedRandom,
};
constexpr A_long kHide3[] = {
    kSpaceForceParamMotionStartingWith, kSpaceForceParamLayer, kSpaceForceParamMotionOverLife,
    kSpaceForceParamMaxDelaySeconds, kSpaceForceParamBounceInSeconds, kSpaceForceParamOffsetX,
    kSpaceForceParamOffsetY, kSpaceForceParamOffsetZ, kSpaceForceParamAngleRandom, kSpaceForceParamMaxDelayPercent,
    kSpaceForceParamPositionPercent, kSpaceForceParamScalePercent, kSpaceForceParamBounceOriginType,
    kSpaceForceParamBounceRandom, kSpaceForceParamDelayRandom, kSpaceForceParamOrientToPath,
};
constexpr A_long kShow4[] = {
    kSpaceForceParamMotionType, kSpaceForceParamMotionOriginXY, kSpaceForceParamMotionOriginZ,
    kSpaceForceParamAngleX, kSpaceForceParamAngleY, kSpaceForceParamAngleZ, kSpaceForceParamFrequency,
    kSpaceForceParamAmplitude, kSpaceForceParamDecay, kSpaceForceParamBounceInSeconds, kSpaceForceParamOffsetX,
    kSpaceForceParamOffsetY, kSpaceForceParamOffsetZ, kSpaceForceParamMaxDelayPercent,
    kSpaceForceParamPositionPercent, kSpaceForceParamScalePercent, kSpaceForceParamBounceOriginType,
    kSpaceForceParamBounceRandom, kSpaceForceParamDelayRandom,
};
constexpr A_long kHide4[] = {
    kSpaceForceParamOriginType, kSpaceForceParamMotionStartingWith, kSpaceForceParamLayer, kSpaceForceParamSpeed,
    kSpaceForceParamMotionSubType, kSpaceForceParamMotionOverLife, kSpaceForceParamAmplitudeRandom,
    kSpaceForceParamMaxDelaySeconds, kSpaceForceParamSpeedRandom, kSpaceForceParamAngleRandom,
    kSpaceForceParamOrientToPath,
};
constexpr A_long kShow5[] = {
    kSpaceForceParamMotionType, kSpaceForceParamMotionStartingWith, kSpaceForceParamMotionOverLife,
};
constexpr A_long kHide5[] = {
    kSpaceForceParamOriginType, kSpaceForceParamLayer, kSpaceForceParamMotionOriginXY,
    kSpaceForceParamMotionOriginZ, kSpaceForceParamAngleX, kSpaceForceParamAngleY, kSpaceForceParamAngleZ,
    kSpaceForceParamSpeed, kSpaceForceParamMotionSubType, kSpaceForceParamFrequency, kSpaceForceParamAmplitude,
    kSpaceForceParamDecay, kSpaceForceParamAmplitudeRandom, kSpaceForceParamMaxDelaySeconds,
    kSpaceForceParamSpeedRandom, kSpaceForceParamBounceInSeconds, kSpaceForceParamOffsetX, kSpaceForceParamOffsetY,
    kSpaceForceParamOffsetZ, kSpaceForceParamAngleRandom, kSpaceForceParamMaxDelayPercent,
    kSpaceForceParamPositionPercent, kSpaceForceParamScalePercent, kSpaceForceParamBounceOriginType,
    kSpaceForceParamBounceRandom, kSpaceForceParamDelayRandom, kSpaceForceParamOrientToPath,
};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({4}), kShow4, kHide4},
    {NodeAppearanceValues({5}), kShow5, kHide5},
};
// clang-format on
} // namespace motion

namespace physicsforces {
// clang-format off
constexpr A_long kBaselineHide[] = {
    kPhysForcesParamAngularVelocityX, kPhysForcesParamAngularVelocityY, kPhysForcesParamAngularVelocityZ,
    kPhysForcesParamOriginXY, kPhysForcesParamOriginZ, kPhysForcesParamAmount, kPhysForcesParamSphereAffect,
    kPhysForcesParamSphereSize, kPhysForcesParamStartingWith, kPhysForcesParamOriginUse, kPhysForcesParamSwirl,
    kPhysForcesParamRotationAxis, kPhysForcesParamTurbulenceType, kPhysForcesParamNoiseType,
    kPhysForcesParamTurbulenceOriginXY, kPhysForcesParamTurbulenceOriginZ, kPhysForcesParamTurbulenceAmount,
    kPhysForcesParamNoiseScale, kPhysForcesParamNoiseFrequency, kPhysForcesParamNoiseAmplitude,
    kPhysForcesParamNoiseLevels, kPhysForcesParamNoiseSpeed, kPhysForcesParamNoiseEvolution,
    kPhysForcesParamNoiseOffsetX, kPhysForcesParamNoiseOffsetY, kPhysForcesParamNoiseOffsetZ,
    kPhysForcesParamChooseAxis, kPhysForcesParamTurbulenceAffect, kPhysForcesParamTurbulenceSphereSize,
    kPhysForcesParamSphereFeather, kPhysForcesParamSpeedAlongPath, kPhysForcesParamSpeedRandom,
    kPhysForcesParamMaxDelaySeconds, kPhysForcesParamDelayRandom,
};
constexpr A_long kShow1[] = {
    kPhysForcesParamVelocityX, kPhysForcesParamVelocityY, kPhysForcesParamVelocityZ, kPhysForcesParamRandomize,
    kPhysForcesParamAffectOverLife,
};
constexpr A_long kHide1[] = {
    kPhysForcesParamAngularVelocityX, kPhysForcesParamAngularVelocityY, kPhysForcesParamAngularVelocityZ,
    kPhysForcesParamOriginXY, kPhysForcesParamOriginZ, kPhysForcesParamAmount, kPhysForcesParamSphereAffect,
    kPhysForcesParamSphereSize, kPhysForcesParamStartingWith, kPhysForcesParamOriginUse, kPhysForcesParamSwirl,
    kPhysForcesParamRotationAxis, kPhysForcesParamTurbulenceType, kPhysForcesParamNoiseType,
    kPhysForcesParamTurbulenceOriginXY, kPhysForcesParamTurbulenceOriginZ, kPhysForcesParamTurbulenceAmount,
    kPhysForcesParamNoiseScale, kPhysForcesParamNoiseFrequency, kPhysForcesParamNoiseAmplitude,
    kPhysForcesParamNoiseLevels, kPhysForcesParamNoiseSpeed, kPhysForcesParamNoiseEvolution,
    kPhysForcesParamNoiseOffsetX, kPhysForcesParamNoiseOffsetY, kPhysForcesParamNoiseOffsetZ,
    kPhysForcesParamChooseAxis, kPhysForcesParamTurbulenceAffect, kPhysForcesParamTurbulenceSphereSize,
    kPhysForcesParamSphereFeather, kPhysForcesParamSpeedAlongPath, kPhysForcesParamSpeedRandom,
    kPhysForcesParamMaxDelaySeconds, kPhysForcesParamDelayRandom,
};
constexpr A_long kShow2[] = {
    kPhysForcesParamRandomize, kPhysForcesParamAffectOverLife, kPhysForcesParamOriginXY, kPhysForcesParamOriginZ,
    kPhysForcesParamAmount, kPhysForcesParamSphereAffect, kPhysForcesParamSphereSize, kPhysForcesParamStartingWith,
    kPhysForcesParamOriginUse, kPhysForcesParamSwirl, kPhysForcesParamRotationAxis,
};
constexpr A_long kHide2[] = {
    kPhysForcesParamVelocityX, kPhysForcesParamVelocityY, kPhysForcesParamVelocityZ,
    kPhysForcesParamAngularVelocityX, kPhysForcesParamAngularVelocityY, kPhysForcesParamAngularVelocityZ,
    kPhysForcesParamTurbulenceType, kPhysForcesParamNoiseType, kPhysForcesParamTurbulenceOriginXY,
    kPhysForcesParamTurbulenceOriginZ, kPhysForcesParamTurbulenceAmount, kPhysForcesParamNoiseScale,
    kPhysForcesParamNoiseFrequency, kPhysForcesParamNoiseAmplitude, kPhysForcesParamNoiseLevels,
    kPhysForcesParamNoiseSpeed, kPhysForcesParamNoiseEvolution, kPhysForcesParamNoiseOffsetX,
    kPhysForcesParamNoiseOffsetY, kPhysForcesParamNoiseOffsetZ, kPhysForcesParamChooseAxis,
    kPhysForcesParamTurbulenceAffect, kPhysForcesParamTurbulenceSphereSize, kPhysForcesParamSphereFeather,
    kPhysForcesParamSpeedAlongPath, kPhysForcesParamSpeedRandom, kPhysForcesParamMaxDelaySeconds,
    kPhysForcesParamDelayRandom,
};
constexpr A_long kShow3[] = {
    kPhysForcesParamTurbulenceType, kPhysForcesParamNoiseType, kPhysForcesParamTurbulenceOriginXY,
    kPhysForcesParamTurbulenceOriginZ, kPhysForcesParamTurbulenceAmount, kPhysForcesParamNoiseScale,
    kPhysForcesParamNoiseFrequency, kPhysForcesParamNoiseAmplitude, kPhysForcesParamNoiseLevels,
    kPhysForcesParamNoiseSpeed, kPhysForcesParamNoiseEvolution, kPhysForcesParamNoiseOffsetX,
    kPhysForcesParamNoiseOffsetY, kPhysForcesParamNoiseOffsetZ, kPhysForcesParamChooseAxis,
    kPhysForcesParamTurbulenceAffect, kPhysForcesParamTurbulenceSphereSize, kPhysForcesParamSphereFeather,
};
constexpr A_long kHide3[] = {
    kPhysForcesParamVelocityX, kPhysForcesParamVelocityY, kPhysForcesParamVelocityZ,
    kPhysForcesParamAngularVelocityX, kPhysForcesParamAngularVelocityY, kPhysForcesParamAngularVelocityZ,
    kPhysForcesParamRandomize, kPhysForcesParamAffectOverLife, kPhysForcesParamOriginXY, kPhysForcesParamOriginZ,
    kPhysForcesParamAmount, kPhysForcesParamSphereAffect, kPhysForcesParamSphereSize, kPhysForcesParamStartingWith,
    kPhysForcesParamOriginUse, kPhysForcesParamSwirl, kPhysForcesParamRotationAxis, kPhysForcesParamSpeedAlongPath,
    kPhysForcesParamSpeedRandom, kPhysForcesParamMaxDelaySeconds, kPhysForcesParamDelayRandom,
};
constexpr A_long kShow4[] = {
    kPhysForcesParamRandomize, kPhysForcesParamAffectOverLife, kPhysForcesParamAmount, kPhysForcesParamStartingWith,
    kPhysForcesParamSpeedAlongPath, kPhysForcesParamSpeedRandom, kPhysForcesParamMaxDelaySeconds,
    kPhysForcesParamDelayRandom,
};
constexpr A_long kHide4[] = {
    kPhysForcesParamOriginXY, kPhysForcesParamOriginZ, kPhysForcesParamOriginUse, kPhysForcesParamSwirl,
    kPhysForcesParamRotationAxis, kPhysForcesParamSphereAffect, kPhysForcesParamSphereSize,
    kPhysForcesParamVelocityX, kPhysForcesParamVelocityY, kPhysForcesParamVelocityZ,
    kPhysForcesParamAngularVelocityX, kPhysForcesParamAngularVelocityY, kPhysForcesParamAngularVelocityZ,
    kPhysForcesParamTurbulenceType, kPhysForcesParamNoiseType, kPhysForcesParamTurbulenceOriginXY,
    kPhysForcesParamTurbulenceOriginZ, kPhysForcesParamTurbulenceAmount, kPhysForcesParamNoiseScale,
    kPhysForcesParamNoiseFrequency, kPhysForcesParamNoiseAmplitude, kPhysForcesParamNoiseLevels,
    kPhysForcesParamNoiseSpeed, kPhysForcesParamNoiseEvolution, kPhysForcesParamNoiseOffsetX,
    kPhysForcesParamNoiseOffsetY, kPhysForcesParamNoiseOffsetZ, kPhysForcesParamChooseAxis,
    kPhysForcesParamTurbulenceAffect, kPhysForcesParamTurbulenceSphereSize, kPhysForcesParamSphereFeather,
};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({4}), kShow4, kHide4},
};
// clang-format on
} // namespace physicsforces

namespace modeldeform {
// clang-format off
constexpr A_long kBaselineHide[] = {
    kModelDeformParamOriginXY, kModelDeformParamOriginZ, kModelDeformParamSize, kModelDeformParamSizeY,
    kModelDeformParamSizeZ, kModelDeformParamEnclose, kModelDeformParamAmount, kModelDeformParamPosition,
    kModelDeformParamDistortAmount, kModelDeformParamFeather, kModelDeformParamFieldPropertiesGroup,
    kModelDeformParamFieldPropertiesEnd, kModelDeformParamAxis, kModelDeformParamMapsGroup, kModelDeformParamLayer,
    kModelDeformParamProject, kModelDeformParamMapsEnd, kModelDeformParamSizeType, kModelDeformParamOrientX,
    kModelDeformParamOrientY, kModelDeformParamOrientZ, kModelDeformParamApplyAxis, kModelDeformParamDeformAffect,
    kModelDeformParamSampleQuality, kModelDeformParamOffsetSamplePercent, kModelDeformParamPositionX,
    kModelDeformParamPositionY, kModelDeformParamPositionZ, kModelDeformParamAngleX, kModelDeformParamAngleY,
    kModelDeformParamAngleZ, kModelDeformParamScaleX, kModelDeformParamScaleY, kModelDeformParamScaleZ,
};
constexpr A_long kShow1[] = {
    kModelDeformParamTurbulenceType, kModelDeformParamTurbulenceOriginXY, kModelDeformParamTurbulenceOriginZ,
    kModelDeformParamPositionOffset, kModelDeformParamNoiseScale, kModelDeformParamNoiseFrequency,
    kModelDeformParamNoiseAmplitude, kModelDeformParamNoiseLevels, kModelDeformParamNoiseSpeed,
    kModelDeformParamNoiseEvolution, kModelDeformParamNoiseOffsetX, kModelDeformParamNoiseOffsetY,
    kModelDeformParamNoiseOffsetZ, kModelDeformParamChooseAxis, kModelDeformParamTurbulenceAffect,
    kModelDeformParamSphereSize, kModelDeformParamSphereFeather, kModelDeformParamNoiseIterations,
};
constexpr A_long kHide1[] = {
    kModelDeformParamOriginXY, kModelDeformParamOriginZ, kModelDeformParamSize, kModelDeformParamSizeY,
    kModelDeformParamSizeZ, kModelDeformParamEnclose, kModelDeformParamAmount, kModelDeformParamPosition,
    kModelDeformParamDistortAmount, kModelDeformParamFeather, kModelDeformParamFieldPropertiesGroup,
    kModelDeformParamFieldPropertiesEnd, kModelDeformParamAxis, kModelDeformParamMapsGroup, kModelDeformParamLayer,
    kModelDeformParamProject, kModelDeformParamMapsEnd, kModelDeformParamSizeType, kModelDeformParamOrientX,
    kModelDeformParamOrientY, kModelDeformParamOrientZ, kModelDeformParamApplyAxis, kModelDeformParamDeformAffect,
    kModelDeformParamSampleQuality, kModelDeformParamOffsetSamplePercent, kModelDeformParamPositionX,
    kModelDeformParamPositionY, kModelDeformParamPositionZ, kModelDeformParamAngleX, kModelDeformParamAngleY,
    kModelDeformParamAngleZ, kModelDeformParamScaleX, kModelDeformParamScaleY, kModelDeformParamScaleZ,
};
constexpr A_long kShow2[] = {
    kModelDeformParamOriginXY, kModelDeformParamOriginZ, kModelDeformParamPositionX, kModelDeformParamPositionY,
    kModelDeformParamPositionZ, kModelDeformParamAngleX, kModelDeformParamAngleY, kModelDeformParamAngleZ,
    kModelDeformParamScaleX, kModelDeformParamScaleY, kModelDeformParamScaleZ,
};
constexpr A_long kHide2[] = {
    kModelDeformParamSize, kModelDeformParamSizeY, kModelDeformParamSizeZ, kModelDeformParamEnclose,
    kModelDeformParamAmount, kModelDeformParamPosition, kModelDeformParamFieldPropertiesGroup,
    kModelDeformParamFieldPropertiesEnd, kModelDeformParamFeather, kModelDeformParamDistortAmount,
    kModelDeformParamDeformAffect, kModelDeformParamOrientX, kModelDeformParamOrientY, kModelDeformParamOrientZ,
    kModelDeformParamAxis, kModelDeformParamTurbulenceType, kModelDeformParamTurbulenceOriginXY,
    kModelDeformParamTurbulenceOriginZ, kModelDeformParamPositionOffset, kModelDeformParamNoiseScale,
    kModelDeformParamNoiseFrequency, kModelDeformParamNoiseAmplitude, kModelDeformParamNoiseLevels,
    kModelDeformParamNoiseSpeed, kModelDeformParamNoiseEvolution, kModelDeformParamNoiseOffsetX,
    kModelDeformParamNoiseOffsetY, kModelDeformParamNoiseOffsetZ, kModelDeformParamChooseAxis,
    kModelDeformParamTurbulenceAffect, kModelDeformParamSphereSize, kModelDeformParamSphereFeather,
    kModelDeformParamNoiseIterations, kModelDeformParamMapsGroup, kModelDeformParamLayer, kModelDeformParamProject,
    kModelDeformParamMapsEnd, kModelDeformParamSizeType, kModelDeformParamApplyAxis, kModelDeformParamSampleQuality,
    kModelDeformParamOffsetSamplePercent,
};
constexpr A_long kShow3[] = {
    kModelDeformParamOriginXY, kModelDeformParamOriginZ, kModelDeformParamSize, kModelDeformParamSizeY,
    kModelDeformParamSizeZ, kModelDeformParamEnclose, kModelDeformParamAmount, kModelDeformParamPosition,
    kModelDeformParamFeather, kModelDeformParamFieldPropertiesGroup, kModelDeformParamFieldPropertiesEnd,
};
constexpr A_long kHide3[] = {
    kModelDeformParamDistortAmount, kModelDeformParamDeformAffect, kModelDeformParamOrientX,
    kModelDeformParamOrientY, kModelDeformParamOrientZ, kModelDeformParamAxis, kModelDeformParamTurbulenceType,
    kModelDeformParamTurbulenceOriginXY, kModelDeformParamTurbulenceOriginZ, kModelDeformParamPositionOffset,
    kModelDeformParamNoiseScale, kModelDeformParamNoiseFrequency, kModelDeformParamNoiseAmplitude,
    kModelDeformParamNoiseLevels, kModelDeformParamNoiseSpeed, kModelDeformParamNoiseEvolution,
    kModelDeformParamNoiseOffsetX, kModelDeformParamNoiseOffsetY, kModelDeformParamNoiseOffsetZ,
    kModelDeformParamChooseAxis, kModelDeformParamTurbulenceAffect, kModelDeformParamSphereSize,
    kModelDeformParamSphereFeather, kModelDeformParamNoiseIterations, kModelDeformParamMapsGroup,
    kModelDeformParamLayer, kModelDeformParamProject, kModelDeformParamMapsEnd, kModelDeformParamSizeType,
    kModelDeformParamApplyAxis, kModelDeformParamSampleQuality, kModelDeformParamOffsetSamplePercent,
    kModelDeformParamPositionX, kModelDeformParamPositionY, kModelDeformParamPositionZ, kModelDeformParamAngleX,
    kModelDeformParamAngleY, kModelDeformParamAngleZ, kModelDeformParamScaleX, kModelDeformParamScaleY,
    kModelDeformParamScaleZ,
};
constexpr A_long kShow4_5_6[] = {
    kModelDeformParamOriginXY, kModelDeformParamOriginZ, kModelDeformParamSize, kModelDeformParamSizeY,
    kModelDeformParamSizeZ, kModelDeformParamAmount, kModelDeformParamDistortAmount, kModelDeformParamFeather,
    kModelDeformParamFieldPropertiesGroup, kModelDeformParamFieldPropertiesEnd, kModelDeformParamAxis,
    kModelDeformParamOrientX, kModelDeformParamOrientY, kModelDeformParamOrientZ, kModelDeformParamDeformAffect,
};
constexpr A_long kHide4_5_6[] = {
    kModelDeformParamPosition, kModelDeformParamEnclose, kModelDeformParamTurbulenceType,
    kModelDeformParamTurbulenceOriginXY, kModelDeformParamTurbulenceOriginZ, kModelDeformParamPositionOffset,
    kModelDeformParamNoiseScale, kModelDeformParamNoiseFrequency, kModelDeformParamNoiseAmplitude,
    kModelDeformParamNoiseLevels, kModelDeformParamNoiseSpeed, kModelDeformParamNoiseEvolution,
    kModelDeformParamNoiseOffsetX, kModelDeformParamNoiseOffsetY, kModelDeformParamNoiseOffsetZ,
    kModelDeformParamChooseAxis, kModelDeformParamTurbulenceAffect, kModelDeformParamSphereSize,
    kModelDeformParamSphereFeather, kModelDeformParamNoiseIterations, kModelDeformParamMapsGroup,
    kModelDeformParamLayer, kModelDeformParamProject, kModelDeformParamMapsEnd, kModelDeformParamSizeType,
    kModelDeformParamApplyAxis, kModelDeformParamSampleQuality, kModelDeformParamOffsetSamplePercent,
    kModelDeformParamPositionX, kModelDeformParamPositionY, kModelDeformParamPositionZ, kModelDeformParamAngleX,
    kModelDeformParamAngleY, kModelDeformParamAngleZ, kModelDeformParamScaleX, kModelDeformParamScaleY,
    kModelDeformParamScaleZ,
};
constexpr A_long kShow7[] = {
    kModelDeformParamOriginXY, kModelDeformParamOriginZ, kModelDeformParamAmount, kModelDeformParamPosition,
    kModelDeformParamMapsGroup, kModelDeformParamLayer, kModelDeformParamProject, kModelDeformParamMapsEnd,
    kModelDeformParamSizeType, kModelDeformParamSize, kModelDeformParamSizeY, kModelDeformParamSizeZ,
    kModelDeformParamOrientX, kModelDeformParamOrientY, kModelDeformParamOrientZ, kModelDeformParamApplyAxis,
    kModelDeformParamSampleQuality, kModelDeformParamOffsetSamplePercent, kModelDeformParamFieldPropertiesGroup,
};
constexpr A_long kHide7[] = {
    kModelDeformParamDistortAmount, kModelDeformParamFeather, kModelDeformParamFieldPropertiesGroup,
    kModelDeformParamAxis, kModelDeformParamOrientX, kModelDeformParamOrientY, kModelDeformParamOrientZ,
    kModelDeformParamDeformAffect, kModelDeformParamEnclose, kModelDeformParamTurbulenceType,
    kModelDeformParamTurbulenceOriginXY, kModelDeformParamTurbulenceOriginZ, kModelDeformParamPositionOffset,
    kModelDeformParamNoiseScale, kModelDeformParamNoiseFrequency, kModelDeformParamNoiseAmplitude,
    kModelDeformParamNoiseLevels, kModelDeformParamNoiseSpeed, kModelDeformParamNoiseEvolution,
    kModelDeformParamNoiseOffsetX, kModelDeformParamNoiseOffsetY, kModelDeformParamNoiseOffsetZ,
    kModelDeformParamChooseAxis, kModelDeformParamTurbulenceAffect, kModelDeformParamSphereSize,
    kModelDeformParamSphereFeather, kModelDeformParamNoiseIterations, kModelDeformParamPositionX,
    kModelDeformParamPositionY, kModelDeformParamPositionZ, kModelDeformParamAngleX, kModelDeformParamAngleY,
    kModelDeformParamAngleZ, kModelDeformParamScaleX, kModelDeformParamScaleY, kModelDeformParamScaleZ,
};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({1}), kShow1, kHide1},
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({4, 5, 6}), kShow4_5_6, kHide4_5_6},
    {NodeAppearanceValues({7}), kShow7, kHide7},
};
// clang-format on
} // namespace modeldeform

namespace replicatoremitter {
// clang-format off
constexpr A_long kBaselineHide[] = {
    kTransformParamFlowPropertiesGroup, kTransformParamCornersPropertiesGroup, kTransformParamGridPropertiesGroup,
    kTransformParamSpherePropertiesGroup, kTransformParamStartingWith,
};
constexpr A_long kShow2[] = {
    kTransformParamGridPropertiesGroup,
};
constexpr A_long kHide2[] = {
    kTransformParamFlowPropertiesGroup, kTransformParamCornersPropertiesGroup, kTransformParamSpherePropertiesGroup,
    kTransformParamStartingWith,
};
constexpr A_long kShow3[] = {
    kTransformParamSpherePropertiesGroup,
};
constexpr A_long kHide3[] = {
    kTransformParamFlowPropertiesGroup, kTransformParamCornersPropertiesGroup, kTransformParamGridPropertiesGroup,
    kTransformParamStartingWith,
};
constexpr A_long kShow5[] = {
    kTransformParamCornersPropertiesGroup,
};
constexpr A_long kHide5[] = {
    kTransformParamFlowPropertiesGroup, kTransformParamGridPropertiesGroup, kTransformParamSpherePropertiesGroup,
    kTransformParamStartingWith,
};
constexpr A_long kShow6_7[] = {
    kTransformParamStartingWith,
};
constexpr A_long kHide6_7[] = {
    kTransformParamFlowPropertiesGroup, kTransformParamGridPropertiesGroup, kTransformParamSpherePropertiesGroup,
    kTransformParamCornersPropertiesGroup,
};
constexpr A_long kShow9[] = {
    kTransformParamFlowPropertiesGroup,
};
constexpr A_long kHide9[] = {
    kTransformParamGridPropertiesGroup, kTransformParamSpherePropertiesGroup, kTransformParamCornersPropertiesGroup,
    kTransformParamStartingWith,
};
constexpr A_long kHide1_4_8[] = {
    kTransformParamFlowPropertiesGroup, kTransformParamCornersPropertiesGroup, kTransformParamGridPropertiesGroup,
    kTransformParamSpherePropertiesGroup, kTransformParamStartingWith,
};
constexpr NodeAppearanceRow kRows[] = {
    {NodeAppearanceValues({2}), kShow2, kHide2},
    {NodeAppearanceValues({3}), kShow3, kHide3},
    {NodeAppearanceValues({5}), kShow5, kHide5},
    {NodeAppearanceValues({6, 7}), kShow6_7, kHide6_7},
    {NodeAppearanceValues({9}), kShow9, kHide9},
    {NodeAppearanceValues({1, 4, 8}), {}, kHide1_4_8},
};
// clang-format on
} // namespace replicatoremitter

namespace model {
// clang-format off
// Model type: the section of the chosen source shows, the other two hide.
constexpr A_long kBaselineHide[] = {17, 29};
constexpr A_long kShowFile[] = {9};
constexpr A_long kHideFile[] = {17, 29};
constexpr A_long kShowPrimitive[] = {17};
constexpr A_long kHidePrimitive[] = {9, 29};
constexpr A_long kShowExtrusion[] = {29};
constexpr A_long kHideExtrusion[] = {9, 17};
constexpr NodeAppearanceRow kTypeRows[] = {
    {NodeAppearanceValues({1}), kShowFile, kHideFile},
    {NodeAppearanceValues({2}), kShowPrimitive, kHidePrimitive},
    {NodeAppearanceValues({3}), kShowExtrusion, kHideExtrusion},
};
// Primitive type: box, sphere, plane, torus, cylinder.
constexpr A_long kShowBox[] = {19, 20, 21, 22, 23, 24, 26, 27};
constexpr A_long kShowSphere[] = {19, 22, 23};
constexpr A_long kHideSphere[] = {20, 21, 24, 26, 27};
constexpr A_long kShowPlaneTorus[] = {19, 20, 22, 23};
constexpr A_long kHidePlaneTorus[] = {21, 24, 26, 27};
constexpr A_long kShowCylinder[] = {19, 20, 22, 23};
constexpr A_long kHideCylinder[] = {24, 26, 27, 21};
constexpr NodeAppearanceRow kPrimitiveRows[] = {
    {NodeAppearanceValues({1}), kShowBox, {}},
    {NodeAppearanceValues({2}), kShowSphere, kHideSphere},
    {NodeAppearanceValues({3, 4}), kShowPlaneTorus, kHidePlaneTorus},
    {NodeAppearanceValues({5}), kShowCylinder, kHideCylinder},
};
// clang-format on
} // namespace model

} // namespace

const NodeAppearanceTable kEmitterAppearance{
    kEmitterParamType, false, {}, emitter::kBaselineHide, emitter::kRows};
const NodeAppearanceTable kAuxilaryAppearance{kEmitterParamType, true, auxilary::kBaselineShow,
                                              auxilary::kBaselineHide, auxilary::kRows};
const NodeAppearanceTable kParticleAppearance{
    kParticleParamShape, false, {}, particle::kBaselineHide, particle::kRows};
const NodeAppearanceTable kFieldsAppearance{
    kSpaceForceParamFieldType, false, {}, fields::kBaselineHide, fields::kRows};
const NodeAppearanceTable kMotionAppearance{
    kSpaceForceParamMotionType, false, {}, motion::kBaselineHide, motion::kRows};
const NodeAppearanceTable kPhysicsForcesAppearance{
    kPhysForcesParamType, false, {}, physicsforces::kBaselineHide, physicsforces::kRows};
const NodeAppearanceTable kModelDeformAppearance{
    kModelDeformParamDeformType, false, {}, modeldeform::kBaselineHide, modeldeform::kRows};
const NodeAppearanceTable kReplicatorEmitterAppearance{
    kTransformParamReplicateType, false, {}, replicatoremitter::kBaselineHide, replicatoremitter::kRows};

const NodeAppearanceTable kModelTypeAppearance{7, false, {}, model::kBaselineHide, model::kTypeRows};
const NodeAppearanceTable kModelPrimitiveAppearance{18, false, {}, {}, model::kPrimitiveRows};

bool NodeAppearanceFill(const NodeAppearanceTable& table, A_long index, A_long value, A_long* show,
                        A_long* hide, std::size_t room) {
    if (index == kNodeAppearanceBaseline) {
        if (table.baselineWritesShow)
            WriteList(table.baselineShow, show, room);
        WriteList(table.baselineHide, hide, room);
        return true;
    }
    if (index != table.popupIndex || value < 1 || value > 31)
        return false;
    for (const NodeAppearanceRow& row : table.rows) {
        if ((row.values & (std::uint32_t(1) << value)) != 0) {
            WriteList(row.show, show, room);
            WriteList(row.hide, hide, room);
            return true;
        }
    }
    return false;
}
