#include "nodes/ops/NodePresetHandlers.h"

#include <memory>

#include "nodes/tables/ClassRows.h"
#include "nodes/tables/NodePresetTables.h"

QuorvaleNodePresetHadler::QuorvaleNodePresetHadler(AEGP_EffectRefH effectRef, const SPBasicSuite* basicSuite)
    : PresetEffectHandler(effectRef, basicSuite) {
    AddParamData(0, "default_layer_input", nullptr);
    AddParamData(2, "undo_data", nullptr);
    AddParamData(3, "undo_ui", nullptr);
    AddParamData(4, "status_ui", nullptr);
    AddParamData(5, "presets_window", nullptr);
    AddParamData(6, "dummy_start", nullptr);
}

void QuorvaleNodePresetHadler::AddKeyTable(const char* handlerClass) {
    if (const PresetKeyTable* table = FindPresetKeyTable(handlerClass))
        AddPresetKeys(*this, *table);
}

#define QUORVALE_NODE_PRESET_KEYS(Class, Base)                                                               \
    Class::Class(AEGP_EffectRefH effectRef, const SPBasicSuite* basicSuite) : Base(effectRef, basicSuite) {  \
        AddKeyTable(#Class);                                                                                 \
    }
QUORVALE_NODE_PRESET_KEYS(EmitterPresetHadler, QuorvaleNodePresetHadler)
// The emitter's keys first, then the auxiliary's own.
QUORVALE_NODE_PRESET_KEYS(AuxilaryPresetHadler, EmitterPresetHadler)
QUORVALE_NODE_PRESET_KEYS(ParticlePresetHadler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(TransforNodePresetHandler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(ForcesNodeTurbulencePresetHadler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(AirNodePresetHadler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(LightsNodePresetHadler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(ReplicatorEmitterNodePresetHadler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(ReplicatorNodePresetHadler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(MotionPresetHadler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(FieldsPresetHadler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(ModelDeformNodePresetHandler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(ModelNodePresetHandler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(MaterialNodePresetHandler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(OverrideNodePresetHandler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(PhysicsParamsNodePresetHandler, QuorvaleNodePresetHadler)
QUORVALE_NODE_PRESET_KEYS(PhysicsForcesNodePresetHandler, QuorvaleNodePresetHadler)
#undef QUORVALE_NODE_PRESET_KEYS

// The OBJ file parameter and its sequence switch (-1: none) of the kinds that collect files.
void EmitterPresetHadler::ListResourcesForCollection() {
    ListResourcesForCollectionHandleFilesAndSequences(70, 86);
}
void FieldsPresetHadler::ListResourcesForCollection() {
    ListResourcesForCollectionHandleFilesAndSequences(77, -1);
}
void ModelNodePresetHandler::ListResourcesForCollection() {
    ListResourcesForCollectionHandleFilesAndSequences(10, 11);
}
void OverrideNodePresetHandler::ListResourcesForCollection() {
    ListResourcesForCollectionHandleFilesAndSequences(10, 22);
}

namespace {

template <class Handler> QuorvaleNodePresetHadler* Make(AEGP_EffectRefH effect, const SPBasicSuite* basic) {
    return new Handler(effect, basic);
}

// The plain handlers: the base's keys, then the kind's section name and keys.
template <class Handler>
QuorvaleNodePresetHadler* MakePlain(const char* handlerClass, AEGP_EffectRefH effect, const SPBasicSuite* basic) {
    std::unique_ptr<Handler> h(new Handler(effect, basic));
    h->AddKeyTable(handlerClass);
    return h.release();
}
QuorvaleNodePresetHadler* MakeSplitter(AEGP_EffectRefH effect, const SPBasicSuite* basic) {
    return MakePlain<SplitterNodePresetHandler>("SplitterNodePresetHandler", effect, basic);
}
QuorvaleNodePresetHadler* MakeLayerSet(AEGP_EffectRefH effect, const SPBasicSuite* basic) {
    return MakePlain<LayerSetPresetHadler>("LayerSetPresetHadler", effect, basic);
}
QuorvaleNodePresetHadler* MakeUIGroup(AEGP_EffectRefH effect, const SPBasicSuite* basic) {
    return MakePlain<UIGroupNodePresetHandler>("UIGroupNodePresetHandler", effect, basic);
}

struct PresetFactory {
    const char* className;
    QuorvaleNodePresetHadler* (*make)(AEGP_EffectRefH, const SPBasicSuite*);
};

constexpr PresetFactory kFactories[] = {
    {"EmitterNode", &Make<EmitterPresetHadler>},
    {"AuxilaryNode", &Make<AuxilaryPresetHadler>},
    {"ParticleNode", &Make<ParticlePresetHadler>},
    {"TransformNode", &Make<TransforNodePresetHandler>},
    {"ForcesNodeTurbulence", &Make<ForcesNodeTurbulencePresetHadler>},
    {"ForcesNode", &Make<AirNodePresetHadler>},
    {"LightsNode", &Make<LightsNodePresetHadler>},
    {"ReplicatorEmitterNode", &Make<ReplicatorEmitterNodePresetHadler>},
    {"ReplicatorNode", &Make<ReplicatorNodePresetHadler>},
    {"MotionNode", &Make<MotionPresetHadler>},
    {"FieldsNode", &Make<FieldsPresetHadler>},
    {"ModelDeformNode", &Make<ModelDeformNodePresetHandler>},
    {"ModelNode", &Make<ModelNodePresetHandler>},
    {"MaterialNode", &Make<MaterialNodePresetHandler>},
    {"OverrideNode", &Make<OverrideNodePresetHandler>},
    {"SplitterNode", &MakeSplitter},
    {"LayerSetNode", &MakeLayerSet},
    {"UIGroupNode", &MakeUIGroup},
    {"PhysicsParamsNode", &Make<PhysicsParamsNodePresetHandler>},
    {"PhysicsForcesNode", &Make<PhysicsForcesNodePresetHandler>},
};

} // namespace

QuorvaleNodePresetHadler* NodePresetHandlerFor(const char* className, AEGP_EffectRefH effect,
                                               const SPBasicSuite* basic) {
    const PresetFactory* f = FindClassRow(kFactories, className);
    return f != nullptr ? f->make(effect, basic) : nullptr;
}
