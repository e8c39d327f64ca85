/*
 * Ties a node to a separate host effect that holds its parameters, from the effect's creation to
 * its removal. A new node only raises pendingCreation; the next SerializePostOps or
 * SerializeDistributed applies the effect through AddExternalControls. A simulation run takes the
 * parameter streams in SimulationSetup, refreshes their values at each step and releases them in
 * SimulationCleanup. CheckExternalDependencies decides whether the node is detached, and a
 * detached node skips its parameters in both set-up and clean-up.
 */
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"

#include <cstring>
#include <memory>

#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"

namespace {

// The first custom-UI area of every controls effect.
constexpr PF_ParamIndex kControlsFirstAreaParam = 4;

} // namespace

NodeWithExternalControls::NodeWithExternalControls(GR_UIGlobalData* globalData, SimParentData* record)
    : DynamicsNode(globalData), simRecord(record) {
    nodeSignature = kNodeSignature;
    quorvaleGlobalData = dynamic_cast<QuorvaleGlobalData*>(globalData);
    externalControls.globalData = dynamic_cast<KM_GlobalData*>(globalData);
    externalControls.uid = uid;
}

NodeWithExternalControls::~NodeWithExternalControls() = default;

// The buffer is zeroed first, so a null name gives an empty one and a long name keeps its
// terminator: of 300 characters 262 are kept and the last byte stays 0. The name must not point
// into nodeName itself, which is cleared before the copy.
void NodeWithExternalControls::SetNodeName(const char* name) {
    std::memset(nodeName, 0, sizeof nodeName);
    if (name != nullptr)
        std::strncpy(nodeName, name, kNodeNameSize - 1);
}

AEGP_InstalledEffectKey NodeWithExternalControls::FindControlsKey(const KM_GlobalData* globalData,
                                                                  const char* matchName) {
    if (globalData == nullptr || matchName == nullptr)
        return AEGP_InstalledEffectKey_NONE;
    for (const IdentityControlsEntry& entry : globalData->host.identity.controls) {
        if (std::strncmp(entry.matchName, matchName, kIdentityMatchNameSize) == 0)
            return static_cast<AEGP_InstalledEffectKey>(entry.installedKey);
    }
    return AEGP_InstalledEffectKey_NONE;
}

// ---- Saved object ----

void NodeWithExternalControls::SerializePostOps() {
    AddExternalControls(nullptr);
}

// Must match what Serialize writes, since SerializeDistributed allocates exactly this many bytes.
// A derived class that changes the tail has to override both.
std::size_t NodeWithExternalControls::SerializeGetSize() {
    return BasicNodeData::SerializeGetSize() + kRecordTailSize;
}

char* NodeWithExternalControls::Serialize(char* out) {
    out = BasicNodeData::Serialize(out);
    return GRFX_WriteRecord(out, externalControls.effectIndex);
}

const char* NodeWithExternalControls::Deserialize(const char* in, const char* end) {
    if (KM_GlobalData* owner = GetGlobalDataPointer())
        SetGlobalDataPointer(owner);

    // The node record leaves every field as it was when it is damaged; so must a missing tail.
    const RecordSnapshot before = TakeRecordSnapshot();
    const char* at = BasicNodeData::Deserialize(in, end);
    if (at == nullptr)
        return nullptr;
    // Read into a local first, so that a missing tail leaves the effect index in externalControls
    // as it was.
    std::int32_t storedIndex = 0;
    const char* next = GRFX_ReadRecord(at, end, storedIndex);
    if (next == nullptr) {
        GRFX_SetRecordError("node record ends before its effect index", at);
        RestoreRecordSnapshot(before);
        return nullptr;
    }
    externalControls.effectIndex = storedIndex;
    externalControls.uid = uid;
    return next;
}

// Leaves out unchanged, in line with the size of 0 from SerializeGetSizeDistributed.
// SerializeGetSize and Serialize are virtual calls, so a class with a longer tail, such as
// SelectionNode, is stored whole by this one method.
char* NodeWithExternalControls::SerializeDistributed(char* out) {
    // An effect still waiting to be created has to be applied first, or there would be nothing to
    // hold the record.
    AddExternalControls(nullptr);
    const std::size_t size = SerializeGetSize();
    KM_GlobalData* globalData = externalControls.globalData;
    if (size == 0 || globalData == nullptr)
        return out;
    GRFX_ScopedMem block;
    char* bytes = static_cast<char*>(block.Allocate(size));
    if (bytes == nullptr)
        return out;
    Serialize(bytes);

    HeldControlsRef held(externalControls);
    if (AEGP_EffectRefH effect = externalControls.Effect()) {
        SetControlsEffectUID(effect, globalData, uid, false);
        SetControlsEffectData(effect, globalData, bytes, static_cast<std::int32_t>(size), saveId, false);
    }
    return out;
}

// ---- Node record operations ----

void NodeWithExternalControls::SetupNewNode() {
    BasicNodeData::SetupNewNode();
    pendingCreation = 1;
}

// The argument must point at the KM_GlobalData object itself, because a static_cast from void*
// adjusts nothing. The dynamic_cast leaves quorvaleGlobalData null when the container is of
// another type.
void NodeWithExternalControls::SetGlobalDataPointer(void* globalData) {
    auto* data = static_cast<KM_GlobalData*>(globalData);
    quorvaleGlobalData = dynamic_cast<QuorvaleGlobalData*>(data);
    externalControls.globalData = data;
}

// externalControls keeps its own copy of the UID by which the effect is found again, so the two
// must change together.
void NodeWithExternalControls::ReassignUID(std::uint64_t newUID) {
    uid = newUID;
    externalControls.uid = newUID;
}

void NodeWithExternalControls::RemoveNode() {
    BasicNodeData::RemoveNode();
    RemoveExternalEffect();
}

bool NodeWithExternalControls::SimulationSetupParams() {
    if (detached)
        return false;
    BasicNodeData::SimulationSetup();
    if (!externalControls.CheckRef())
        externalControls.GetRef();
    KM_GlobalData* globalData = externalControls.globalData;
    for (std::size_t i = 0; i < externalControls.ParamCount(); ++i) {
        ExternalParam* param = externalControls.Param(i);
        if (!param->IsLinked())
            param->GetRef(globalData);
        param->GetValue(0.0f, globalData);
        // The destination receives the address of the parameter object, not its value, so values
        // read later by SimulationAdvancePrepFirst are reached through the same pointer without
        // another hand-over.
        if (param->outPointer != nullptr)
            *param->outPointer = param;
    }
    return true;
}

void NodeWithExternalControls::SimulationSetup() {
    // A detached node skips its parameters; its record is marked inactive.
    SimulationSetupParams();
    if (simRecord != nullptr)
        simRecord->active = (externalControls.isEffectActive() && GetActiveState()) ? 1 : 0;
}

bool NodeWithExternalControls::SimulationCleanupParams() {
    if (detached)
        return false;
    BasicNodeData::SimulationCleanup();
    SimulationParamsCacheClear();
    KM_GlobalData* globalData = externalControls.globalData;
    for (std::size_t i = 0; i < externalControls.ParamCount(); ++i) {
        ExternalParam* param = externalControls.Param(i);
        if (param->IsLinked())
            param->ReleaseRef(globalData);
    }
    return true;
}

void NodeWithExternalControls::SimulationCleanup() {
    SimulationCleanupParams();
}

void NodeWithExternalControls::SimulationAdvancePrepFirst(float time) {
    KM_GlobalData* globalData = externalControls.globalData;
    for (std::size_t i = 0; i < externalControls.ParamCount(); ++i)
        externalControls.Param(i)->GetValue(time, globalData);
}

void NodeWithExternalControls::SimulationParamsCache(float start, float end, float rate) {
    externalControls.CacheAllValues(start, end, rate);
}

void NodeWithExternalControls::SimulationParamsCacheNonVary(float start, float end, float rate) {
    externalControls.CacheNonVaryValues(start, end, rate);
}

void NodeWithExternalControls::SimulationParamsCacheClear() {
    externalControls.ClearCacheAll();
}

void NodeWithExternalControls::GeneralSetup() {
    // The pointers are bound first because CheckExternalDependencies reads the creation, save and
    // load flags through them; without them those flags cannot hold back detaching.
    if (KM_GlobalData* owner = GetGlobalDataPointer())
        SetGlobalDataPointer(owner);
    CheckExternalDependencies();
}

void NodeWithExternalControls::GeneralSetdown() {
    UncheckExternalDependencies();
}

void NodeWithExternalControls::BundlizePreOps() {
    DynamicsNode::BundlizePreOps();
    if (simRecord != nullptr)
        simRecord->extraParams.clear();
}

// ---- Controls effect ----

void NodeWithExternalControls::AddExternalControls(GR_AE_EffectObj* effect) {
    if (pendingCreation == 0)
        return;
    // Cleared before any other work, so a nested or repeated call returns at once instead of
    // applying a second effect. It stays cleared even when no installed key is found.
    pendingCreation = 0;

    // A temporary node of the same class names the controls build through its parameter handler.
    KM_GlobalData* globalData = externalControls.globalData;
    char matchName[ExternalControlsParamHandler::kMatchNameSize] = {};
    {
        // If the registry gives no object, or one that is not a NodeWithExternalControls, this
        // node's own CreateParamHandler is used. The handler is declared after the temporary node
        // and so is destroyed before the node that made it.
        std::unique_ptr<GRFX_SerializingClass> temporary(GRFX_CreateClass(globalData, GetClassName()));
        auto* kind = dynamic_cast<NodeWithExternalControls*>(temporary.get());
        std::unique_ptr<ExternalControlsParamHandler> handler(kind != nullptr ? kind->CreateParamHandler()
                                                                              : CreateParamHandler());
        if (handler != nullptr)
            handler->GetControlsMatchName(matchName);
    }
    const AEGP_InstalledEffectKey key = FindControlsKey(globalData, matchName);
    AddControlsEffect(GetClassName(), nodeName, uid, key, globalData, effect);
    NodeFinishedLoading();
}

void NodeWithExternalControls::CheckExternalDependencies() {
    // Reset first, so a node detached earlier recovers once its effect is found again. The early
    // returns below also leave it attached, since an effect may be absent for a while during
    // creation, saving or loading, or while pendingCreation is set.
    detached = false;
    externalControls.GetRef();
    if (externalControls.CheckRef())
        return;
    KM_GlobalData* globalData = externalControls.globalData;
    if (globalData != nullptr && globalData->creatingObjects != 0)
        return;
    if (quorvaleGlobalData != nullptr &&
        (quorvaleGlobalData->persist.saving != 0 || quorvaleGlobalData->persist.loading != 0))
        return;
    if (pendingCreation != 0)
        return;
    if (globalData != nullptr)
        globalData->editor.alternativeUndoName = 1;
    detached = true;
}

void NodeWithExternalControls::UncheckExternalDependencies() {
    externalControls.ReleaseRef();
}

void NodeWithExternalControls::RemoveExternalEffect() {
    // A reference held from earlier may be out of date, so it is dropped and the effect looked up
    // afresh before anything is deleted.
    externalControls.ReleaseRef();
    externalControls.GetRef();
    AEGP_EffectRefH effect = externalControls.Effect();
    KM_GlobalData* globalData = externalControls.globalData;
    if (effect == nullptr || globalData == nullptr || globalData->host.pica_basicP == nullptr)
        return;
    AEGP_SuiteHandler suites(globalData->host.pica_basicP);
    suites.EffectSuite3()->AEGP_DeleteLayerEffect(effect);
    externalControls.ReleaseRef();
}

void NodeWithExternalControls::updateControlStateUI() {
    KM_GlobalData* globalData = externalControls.globalData;
    if (globalData == nullptr || globalData->host.pica_basicP == nullptr || globalData->host.layer == nullptr)
        return;
    if (globalData->editor.currentNodeUID == externalControls.uid || pendingCreation != 0)
        return;
    AEGP_SuiteHandler suites(globalData->host.pica_basicP);
    AEGP_EffectRefH effect = nullptr;
    // The effect is fetched by its stored index, as a reference separate from the one
    // externalControls may hold. This method therefore disposes of it, and of the stream, itself.
    if (suites.EffectSuite3()->AEGP_GetLayerEffectByIndex(globalData->host.pluginID, globalData->host.layer,
                                                          externalControls.effectIndex,
                                                          &effect) != A_Err(0) ||
        effect == nullptr)
        return;
    AEGP_StreamRefH stream = nullptr;
    if (suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(globalData->host.pluginID, effect,
                                                              kControlsFirstAreaParam, &stream) == A_Err(0) &&
        stream != nullptr) {
        AEGP_DynStreamFlags flags = 0;
        // The flag is written only while the area is still visible, which avoids a needless
        // change. The last two arguments are undoable 0 and set 1, so hiding asks for no undo
        // step.
        if (suites.DynamicStreamSuite2()->AEGP_GetDynamicStreamFlags(stream, &flags) == A_Err(0) &&
            (flags & AEGP_DynStreamFlag_HIDDEN) == 0)
            suites.DynamicStreamSuite2()->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, 0, 1);
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
    }
    suites.EffectSuite3()->AEGP_DisposeEffect(effect);
}

// Both lists are left untouched, without even a closing 0, so a caller that reads them afterwards
// has to zero them before the call.
void NodeWithExternalControls::AppearenceGroup(A_long, A_long, A_long*, A_long*) {}

ExternalControlsParamHandler* NodeWithExternalControls::CreateParamHandler() {
    return new ExternalControlsParamHandler();
}
