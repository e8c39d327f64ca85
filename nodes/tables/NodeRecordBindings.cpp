#include "nodes/tables/NodeRecordBindings.h"

#include "nodes/NodeKinds.h"
#include "nodes/tables/ClassRows.h"
#include "nodes/tables/EmitterParticleBindings.h"
#include "nodes/tables/NodeAppearanceTables.h"

static_assert(kNodeAppearanceListRoom == NodeWithExternalControls::kAppearenceListSize,
              "the kinds' show and hide lists have the controls effect's size");

namespace {

// clang-format off
// A row binding `index` to the record member `member` (a parameter reference or a sampled member).
#define QV_SLOT(Record, index, member) \
    {index, #member, [](Record& r) -> ExternalParam** { return RecordParamSlot(r.member); }}
#define F(index, member) QV_SLOT(SimForceData, index, member)
#define PH(index, member) QV_SLOT(SimPhysicsParamsData, index, member)
#define M(index, member) QV_SLOT(SimMaterialData, index, member)
#define FL(index, member) QV_SLOT(SimFlowData, index, member)
#define MO(index, member) QV_SLOT(SimModelData, index, member)

// 10 bindings
constexpr ForceRecordBinding kForcesNode[] = {
    F(7, gravity),
    F(8, gravityRandomness),
    F(10, windX),
    F(11, windY),
    F(12, windZ),
    F(17, airDensity),
    F(13, spin),
    F(14, spinFrequency),
    F(9, windAndSpinOverLife),
    F(15, spinResistance),
};
// 60 bindings
constexpr ForceRecordBinding kFieldsNode[] = {
    F(7, type),
    F(8, originType),
    F(9, originNameFilter),
    F(11, positionXY),
    F(12, positionZ),
    F(41, invert),
    F(32, size),
    F(33, sizeY),
    F(34, sizeZ),
    F(13, amount),
    F(47, particleSizeAmount),
    F(46, particlePositionAmount),
    F(48, particleColourAmount),
    F(50, particleOpacityAmount),
    F(51, particleBlurAmount),
    F(49, particleColour),
    F(61, particleTwistAmount),
    F(62, particleTwistDistance),
    F(63, rotationAxisOrSpiralType),
    F(64, rotationAmountOrSpiralAmount),
    F(65, spiralAmountBySize),
    F(14, particleBendAmount),
    F(15, particleStretchAmount),
    F(16, particleTwisterAmount),
    F(38, axisChoice),
    F(40, randomize),
    F(42, amountOverLife),
    F(39, feather),
    F(57, scaleX),
    F(58, scaleY),
    F(59, scaleZ),
    F(54, rotateX),
    F(55, rotateY),
    F(56, rotateZ),
    F(35, orientationX),
    F(36, orientationY),
    F(37, orientationZ),
    F(43, projectionType),
    F(68, modelPositionXY),
    F(69, modelPositionZ),
    F(70, modelAngleX),
    F(71, modelAngleY),
    F(72, modelAngleZ),
    F(73, modelSize),
    F(77, modelFile),
    F(76, modelNormalizeToSize),
    F(75, modelSnapToCentre),
    F(23, mapValueOverLength),
    F(24, mapColourOverLength),
    F(20, mapSourceLayer),
    F(21, mapTimeSample),
    F(26, mapProjectionType),
    F(27, mapProjectionApply),
    F(18, mapType),
    F(25, mapUseSelection),
    F(19, mapSizeType),
    F(28, mapAffectType),
    F(22, mapSampleQuality),
    F(29, mapAffectOffset),
    F(10, affectArea),
};
// 83 bindings
constexpr ForceRecordBinding kReplicatorEmitterNode[] = {
    F(29, noiseOrReplicaType),
    F(30, copiesOrIterations),
    F(31, replicaDensity),
    F(107, linkAgeToCopies),
    F(32, replicaOriginXY),
    F(33, replicaOriginZ),
    F(36, replicaOffsetX),
    F(37, replicaOffsetY),
    F(38, replicaOffsetZ),
    F(42, replicaScaleX),
    F(43, replicaScaleY),
    F(44, replicaScaleZ),
    F(39, replicaRotateX),
    F(40, replicaRotateY),
    F(41, replicaRotateZ),
    F(52, offsetPosition),
    F(53, offsetAngle),
    F(55, offsetOpacity),
    F(54, offsetColour),
    F(60, sourceOpacity),
    F(56, innerRotateX),
    F(57, innerRotateY),
    F(58, innerRotateZ),
    F(65, sphereSegmentsX),
    F(66, sphereSegmentsY),
    F(62, sphereSizeX),
    F(63, sphereSizeY),
    F(64, sphereSizeZ),
    F(67, sphereOrientToCentre),
    F(68, sphereFull),
    F(74, gridX),
    F(75, gridY),
    F(76, gridZ),
    F(71, gridSizeX),
    F(72, gridSizeY),
    F(73, gridSizeZ),
    F(77, gridFull),
    F(80, pathOffsetPath),
    F(82, colourOverPath),
    F(83, colourMixOverLife),
    F(84, sizeOverPath),
    F(85, opacityOverPath),
    F(114, extraCopiesRandom),
    F(109, extraCopiesTrim),
    F(115, extraChance),
    F(46, extraOriginType),
    F(118, extraRandomScale),
    F(116, extraRandomRotation),
    F(117, extraRandomPosition),
    F(119, extraRandomOpacity),
    F(86, extraEmitterSizeOverPath),
    F(110, trimReplicatesOverLife),
    F(108, replicatesOverLife),
    F(127, extraDoNotRotate),
    F(130, extraReseed),
    F(129, extraSeed),
    F(126, extraFlip),
    F(89, cornersSubType),
    F(90, cornersMaximum),
    F(91, cornersRandom),
    F(94, curlAxis),
    F(96, curlScale),
    F(95, curlStep),
    F(97, curlLevels),
    F(98, curlAmplitude),
    F(99, curlFrequency),
    F(101, curlEvolution),
    F(100, curlEvolutionSpeed),
    F(102, curlOffsetX),
    F(103, curlOffsetY),
    F(104, curlOffsetZ),
    F(121, facesOn),
    F(122, renderParticles),
    F(124, facesSize),
    F(123, skipFaces),
    F(34, pathNameFilter),
    F(45, pathOffset),
    F(47, affectOrOffsetUsing),
    F(48, offsetTextureType),
    F(49, offsetTextureFrames),
    F(113, randomType),
    F(128, replicateLastOnly),
    F(81, applyToSource),
};
// 13 bindings
constexpr ForceRecordBinding kTransformNode[] = {
    F(16, anchorXY),
    F(17, anchorZ),
    F(18, transformX),
    F(19, transformY),
    F(20, transformZ),
    F(24, transformScaleX),
    F(25, transformScaleY),
    F(26, transformScaleZ),
    F(21, transformRotateX),
    F(22, transformRotateY),
    F(23, transformRotateZ),
    F(27, scaleParticles),
    F(28, opacityParticles),
};
// 24 bindings
constexpr ForceRecordBinding kForcesNodeTurbulence[] = {
    F(19, turbulenceType),
    F(20, turbulenceAxisChoice),
    F(21, turbulenceAffect),
    F(22, turbulenceApplyType),
    F(23, turbulenceRandomize),
    F(24, turbulenceOriginXY),
    F(25, turbulenceOriginZ),
    F(26, turbulencePosition),
    F(32, turbulenceFractalScale),
    F(29, turbulenceOpacity),
    F(30, turbulenceRotation),
    F(33, turbulenceLevels),
    F(34, turbulenceAmplitude),
    F(35, turbulenceFrequency),
    F(37, turbulenceEvolution),
    F(27, turbulenceScale),
    F(28, turbulenceColour),
    F(38, turbulenceOffsetX),
    F(39, turbulenceOffsetY),
    F(40, turbulenceOffsetZ),
    F(36, turbulenceEvolutionSpeed),
    F(31, turbulenceOverLife),
    F(41, turbulenceSphereSize),
    F(42, turbulenceSphereFeather),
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
    F(79, motionType),
    F(80, motionSetting80),
    F(85, motionOriginXY),
    F(86, motionOriginZ),
    F(87, motionOrientX),
    F(88, motionOrientY),
    F(89, motionOrientZ),
    F(94, pathSpeed),
    F(83, motionNameFilter),
    F(108, motionOverLife),
    F(96, motionAmplitude),
    F(98, motionFrequency),
    F(99, motionDecay),
    F(100, bounceTime),
    F(97, motionRandomness),
    F(95, pathSpeedRandom),
    F(101, maximumDelay),
    F(91, motionOffsetX),
    F(92, motionOffsetY),
    F(93, motionOffsetZ),
    F(82, motionSetting82),
    F(102, maximumDelayPercent),
    F(105, bounceSetPosition),
    F(106, bounceSetScale),
    F(81, motionSetting81),
    F(104, bounceRandomness),
    F(103, delayRandomness),
    F(107, pathOrientation),
};
// 49 bindings
constexpr ForceRecordBinding kModelDeformNode[] = {
    F(7, type),
    F(9, positionXY),
    F(10, positionZ),
    F(30, invert),
    F(22, size),
    F(23, sizeY),
    F(24, sizeZ),
    F(11, amount),
    F(32, particlePositionAmount),
    F(12, particleBendAmount),
    F(28, axisChoice),
    F(29, feather),
    F(25, orientationX),
    F(26, orientationY),
    F(27, orientationZ),
    F(15, mapSourceLayer),
    F(17, mapProjectionType),
    F(18, mapProjectionApply),
    F(14, mapSizeType),
    F(16, mapSampleQuality),
    F(19, mapAffectOffset),
    F(8, affectArea),
    F(33, turbulenceType),
    F(34, turbulenceAxisChoice),
    F(35, turbulenceAffect),
    F(36, turbulenceOriginXY),
    F(37, turbulenceOriginZ),
    F(38, turbulencePosition),
    F(39, turbulenceFractalScale),
    F(40, turbulenceLevels),
    F(41, turbulenceAmplitude),
    F(42, turbulenceFrequency),
    F(44, turbulenceEvolution),
    F(45, turbulenceOffsetX),
    F(46, turbulenceOffsetY),
    F(47, turbulenceOffsetZ),
    F(43, turbulenceEvolutionSpeed),
    F(49, turbulenceSphereSize),
    F(50, turbulenceSphereFeather),
    F(48, copiesOrIterations),
    F(51, transformX),
    F(52, transformY),
    F(53, transformZ),
    F(57, transformScaleX),
    F(58, transformScaleY),
    F(59, transformScaleZ),
    F(54, transformRotateX),
    F(55, transformRotateY),
    F(56, transformRotateZ),
};
// 40 bindings
constexpr ForceRecordBinding kPhysicsForcesNode[] = {
    F(7, type),
    F(19, windX),
    F(20, windY),
    F(21, windZ),
    F(22, rotateX),
    F(23, rotateY),
    F(24, rotateZ),
    F(13, randomize),
    F(10, positionXY),
    F(11, positionZ),
    F(14, amount),
    F(15, rotationAmountOrSpiralAmount),
    F(16, rotationAxisOrSpiralType),
    F(17, amountOverLife),
    F(18, sphereSize),
    F(9, affectOrOffsetUsing),
    F(12, originNameFilter),
    F(8, originType),
    F(25, noiseOrReplicaType),
    F(26, turbulenceType),
    F(27, turbulenceAxisChoice),
    F(28, turbulenceAffect),
    F(29, turbulenceOriginXY),
    F(30, turbulenceOriginZ),
    F(31, turbulencePosition),
    F(32, turbulenceFractalScale),
    F(33, turbulenceLevels),
    F(34, turbulenceAmplitude),
    F(35, turbulenceFrequency),
    F(37, turbulenceEvolution),
    F(38, turbulenceOffsetX),
    F(39, turbulenceOffsetY),
    F(40, turbulenceOffsetZ),
    F(36, turbulenceEvolutionSpeed),
    F(41, turbulenceSphereSize),
    F(42, turbulenceSphereFeather),
    F(43, pathSpeed),
    F(44, pathSpeedRandom),
    F(45, maximumDelayPercent),
    F(46, delayRandomness),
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
#undef QV_SLOT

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
           dynamic_cast<const SplitterNode*>(node) != nullptr || dynamic_cast<const ModelNode*>(node) != nullptr;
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
