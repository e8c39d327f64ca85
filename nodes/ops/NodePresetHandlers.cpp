/*
 * Builds the object that maps one controls effect's parameters to preset keys for a given node
 * class. A lookup by class name picks a factory; the handler it creates first registers the keys
 * common to all kinds, then those of its own key table, so a kind's differences live mostly in
 * data. The few overrides add what a key table can't express: files to collect, and an extra
 * "general" JSON member for models and UI groups. For a UI group that member comes from a live box
 * if one was given, otherwise from the box record serialized in the effect, which is loaded,
 * changed and written back.
 */
#include "nodes/ops/NodePresetHandlers.h"

#include "nodes/NodeKinds.h"

#include <memory>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/uid/GR_UID.h"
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

// A class name without a table adds nothing and raises no error, so a misspelt name shows up only
// as missing keys.
void QuorvaleNodePresetHadler::AddKeyTable(const char* handlerClass) {
    if (const PresetKeyTable* table = FindPresetKeyTable(handlerClass))
        AddPresetKeys(*this, *table);
}

// The class name itself, turned into a string, is the table lookup key, so renaming a class means
// renaming its row too. Each constructor level passes its own literal name after its base has
// finished: an AuxilaryPresetHadler gets the six common keys, then the "EmitterPresetHadler"
// table, then its own.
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
    // AuxilaryPresetHadler inherits this override, so both indices must hold for the auxiliary's
    // parameters as well.
    ListResourcesForCollectionHandleFilesAndSequences(70, 86);
}
void FieldsPresetHadler::ListResourcesForCollection() {
    ListResourcesForCollectionHandleFilesAndSequences(77, -1);
}
void ModelNodePresetHandler::ListResourcesForCollection() {
    ListResourcesForCollectionHandleFilesAndSequences(10, 11);
}
GRFX_JsonItem* ModelNodePresetHandler::ProcessCreateDataGeneral() {
    return modelNode != nullptr ? modelNode->MaterialAssociationGeneral() : nullptr;
}
void ModelNodePresetHandler::ProcessApplyGeneral(const GRFX_JsonItem* general) {
    // Without a node the associations in the preset are dropped silently, so modelNode has to be
    // set before the preset is applied.
    if (modelNode != nullptr)
        modelNode->ApplyMaterialAssociationGeneral(general);
}
void OverrideNodePresetHandler::ListResourcesForCollection() {
    ListResourcesForCollectionHandleFilesAndSequences(10, 22);
}

// ---- UI group ----

namespace {

// The box record stored in a controls effect, read as an object; null when there is none.
struct StoredGroupBox {
    StoredGroupBox(AEGP_EffectRefH effect, const SPBasicSuite* basic) : effect(effect) {
        // The suite pointer goes in first because both the read below and Store() pass this same
        // data object on.
        data.host.pica_basicP = basic;
        if (effect == nullptr || basic == nullptr)
            return;
        GRFX_ScopedMem block;
        const std::int32_t length = GetControlsEffectUIData(effect, &data, block);
        if (length > 0 && block.GetMem() != nullptr)
            object.reset(GRFX_LoadObjectTree(&data, block.GetMem(), static_cast<std::size_t>(length)));
        // The cast gives null both when nothing was loaded and when the record holds some other
        // type, so callers need to test only box.
        box = dynamic_cast<BasicNodeUI*>(object.get());
    }
    // Stores the record back under a fresh state number.
    void Store() {
        if (box == nullptr)
            return;
        GRFX_ScopedMem block(box->SerializeGetSize());
        char* start = static_cast<char*>(block.GetMem());
        const char* end = box->Serialize(start);
        // The length stored is what Serialize actually wrote, end minus start, not the size
        // reserved for the block.
        SetControlsEffectUIData(effect, &data, start, static_cast<std::int32_t>(end - start),
                                GR_GenerateUID64(), false);
    }

    AEGP_EffectRefH effect;
    QuorvaleGlobalData data;
    // Owns the loaded tree; box merely points into it and dies with it. Being declared after data,
    // it is destroyed before the data object it was loaded with.
    std::unique_ptr<GRFX_SerializingClass> object;
    BasicNodeUI* box = nullptr;
};

} // namespace

void UIGroupNodePresetHandler::ProcessApplyGeneral(const GRFX_JsonItem* general) {
    // A member added to a built document holds its object as its one unkeyed child.
    if (general != nullptr && general->key != nullptr && general->children.size() == 1 &&
        general->children[0] != nullptr && general->children[0]->key == nullptr &&
        general->children[0]->type == GRFX_JSON_OBJECT)
        general = general->children[0];
    // After the unwrapping above, both shapes end here alike: a keyed "general" item wrapping one
    // unkeyed object is replaced by that object, while an item that holds "uiGroupCollapse"
    // directly is searched as it is.
    const GRFX_JsonItem* value = general != nullptr ? (*general)("uiGroupCollapse") : nullptr;
    if (value == nullptr || value->type != GRFX_JSON_NUMBER)
        return;
    // Any non-zero number collapses the group: 1, 0.5 and -1 all give 1.
    const std::uint8_t collapsed = value->number != 0.0 ? 1 : 0;
    // A live box takes precedence and is changed in memory only; the record in the effect is not
    // written on this path.
    if (groupUI != nullptr) {
        groupUI->collapsed = collapsed;
        return;
    }
    StoredGroupBox stored(effect, basic);
    // An unchanged flag returns before Store(), so applying the same preset again neither rewrites
    // the effect nor generates a new state number.
    if (stored.box == nullptr || stored.box->collapsed == collapsed)
        return;
    stored.box->collapsed = collapsed;
    stored.Store();
}

GRFX_JsonItem* UIGroupNodePresetHandler::ProcessCreateDataGeneral() {
    std::uint8_t collapsed = 1;
    if (groupUI != nullptr) {
        collapsed = groupUI->collapsed;
    } else {
        // Loaded for reading only; without a usable record the default of 1 stands.
        StoredGroupBox stored(effect, basic);
        if (stored.box != nullptr)
            collapsed = stored.box->collapsed;
    }
    auto* general = new GRFX_JsonItem();
    // Parsing an empty object first gives the pair below an object to be added to.
    general->Parse("{}");
    general->AddPairNumber("uiGroupCollapse", collapsed != 0 ? 1 : 0);
    return general;
}

namespace {

// For handlers whose constructor already adds their key table; calling AddKeyTable here too would
// add it a second time.
template <class Handler> QuorvaleNodePresetHadler* Make(AEGP_EffectRefH effect, const SPBasicSuite* basic) {
    return new Handler(effect, basic);
}

// The plain handlers: the base's keys, then the kind's section name and keys.
template <class Handler>
QuorvaleNodePresetHadler* MakePlain(const char* handlerClass, AEGP_EffectRefH effect,
                                    const SPBasicSuite* basic) {
    // Held by a smart pointer until release, so an exception while the keys are added does not
    // leak the handler.
    std::unique_ptr<Handler> h(new Handler(effect, basic));
    h->AddKeyTable(handlerClass);
    return h.release();
}
// The plain classes inherit the base constructor, which knows no class name, so the name is
// spelled out here and must match the key table's row.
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

// Keyed by node class, not handler class, and the two names can differ: "ForcesNode" gets
// AirNodePresetHadler. A new kind needs a row here as well as a key table.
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

// The handler comes back with modelNode or groupUI still null; a caller that wants the live node
// or box used must set it before running the preset.
QuorvaleNodePresetHadler* NodePresetHandlerFor(const char* className, AEGP_EffectRefH effect,
                                               const SPBasicSuite* basic) {
    const PresetFactory* f = FindClassRow(kFactories, className);
    return f != nullptr ? f->make(effect, basic) : nullptr;
}
