#include "Quorvale_effect/AE/main/RenderInstanceCopy.h"

#include <cstdio>
#include <memory>

#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "editor/MainUiContainer.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "simulation/stepping/sequence_cache.h"

namespace {

// The live graph's full record. Writing a node record draws a new save id, which names the record
// stored in the node's controls effect: the live nodes keep the ids they had.
std::vector<char> GraphRecord(TreeHouse& tree) {
    std::vector<std::uint64_t> saveIds;
    saveIds.reserve(tree.nodes.size());
    for (const BasicNodeData* node : tree.nodes)
        saveIds.push_back(node->saveId);
    std::vector<char> record(tree.SerializeGetSize());
    const char* end = tree.Serialize(record.data());
    record.resize(static_cast<std::size_t>(end - record.data()));
    for (std::size_t i = 0; i < tree.nodes.size(); ++i)
        tree.nodes[i]->saveId = saveIds[i];
    return record;
}

// The instance's host identification and graph switches, with this command's inputs. The copy never
// saves: its graph is not the instance's.
void CopyInstanceFields(const QuorvaleGlobalData& live, QuorvaleGlobalData& own, PF_InData* in_data,
                        const IdentityVariables& identity) {
    own.host.in_data = in_data;
    own.host.pica_basicP = in_data->pica_basicP;
    own.host.pluginID = 0;
    own.host.identity = identity;
    own.host.layer = live.host.layer;
    own.host.comp = live.host.comp;
    own.host.effectIndex = live.host.effectIndex;
    own.host.timeScale = live.host.timeScale;
    own.host.frameDuration = live.host.frameDuration;
    own.host.compTime = live.host.compTime;
    own.host.layerInfoPresent = live.host.layerInfoPresent;
    own.host.effectIndexPresent = live.host.effectIndexPresent;
    own.graph.soloSwitch = live.graph.soloSwitch;
    own.editor.currentNodeUID = live.editor.currentNodeUID;
    own.graph.pixelDivisor = live.graph.pixelDivisor;
    own.persist.rememberedShy = live.persist.rememberedShy;
    own.persist.rememberedSolo = live.persist.rememberedSolo;
    own.persist.rememberedHelpers = live.persist.rememberedHelpers;
    own.persist.canSave = 0;
}

} // namespace

RenderInstanceCopy::RenderInstanceCopy() = default;

RenderInstanceCopy::~RenderInstanceCopy() {
    Setdown();
}

TreeHouse* RenderInstanceCopy::Tree() const {
    return data_ != nullptr ? data_->graph.treeHouse.get() : nullptr;
}

bool RenderInstanceCopy::Take(PF_InData* in_data, const RenderTiming& timing, A_Err* err) {
    std::vector<char> record;
    {
        QuorvaleDataAccess access;
        QuorvaleGlobalData* live = GetQuorvaleData(in_data, access);
        if (live == nullptr)
            return false;
        SequenceDataVars* session = access.Session();
        live->host.frameDuration = timing.frameDuration;
        live->host.timeScale = timing.timeScale;
        live->host.compTime = timing.compTime;

        MainUiContainer* container = session->uiContainer;
        if (TreeHouse* tree = live->graph.treeHouse.get()) {
            record = GraphRecord(*tree);
            for (const BasicNodeData* node : tree->nodes) {
                const BasicNodeUI* box = container != nullptr ? container->FindNodeByNodeData(node) : nullptr;
                if (box != nullptr)
                    boxes_.push_back({node->uid, box->helpers, box->selected});
            }
        }
        data_.reset(new QuorvaleGlobalData());
        CopyInstanceFields(*live, *data_, in_data, access.Identity());
        graphState = session->loadedGeneralState;
        lastParticleCount = session->lastParticleCount;
        studioModelChoice = session->studioModelChoice;
        if (!session->sequenceCache)
            session->sequenceCache = std::make_shared<particles::sequence_cache>();
        sequenceCache = session->sequenceCache;

        // The live graph gives back the effect references its preparation took.
        if (container != nullptr)
            container->GeneralSetdown();
        if (live->graph.treeHouse != nullptr)
            live->graph.treeHouse->GeneralSetdown();
    }

    QuorvaleGlobalData* own = data_.get();
    own->graph.treeHouse = std::make_unique<TreeHouse>(own);
    TreeHouse* tree = own->graph.treeHouse.get();
    own->graph.currentTree = tree;
    if (!record.empty()) {
        GRFX_ClearRecordError();
        const char* begin = record.data();
        if (tree->Deserialize(begin, begin + record.size()) == nullptr) {
            const char* why = GRFX_GetRecordError();
            std::fprintf(stderr, "Quorvale: the graph could not be copied for rendering: %s\n",
                         why != nullptr ? why : "damaged");
            if (err != nullptr)
                *err = PF_Err_INTERNAL_STRUCT_DAMAGED;
        } else {
            tree->DeserializePostOps();
        }
    }
    tree->CheckNodesActiveState();
    tree->GeneralSetup();
    setUp_ = true;
    return true;
}

bool RenderInstanceCopy::BoxFlags(std::uint64_t uid, std::uint8_t& helpers, std::uint8_t& selected) const {
    for (const BoxFlagsEntry& entry : boxes_)
        if (entry.uid == uid) {
            helpers = entry.helpers;
            selected = entry.selected;
            return true;
        }
    return false;
}

void RenderInstanceCopy::Setdown() {
    if (!setUp_)
        return;
    setUp_ = false;
    if (TreeHouse* tree = Tree())
        tree->GeneralSetdown();
}

void RenderInstanceCopy::StoreSessionCounts(PF_InData* in_data, std::int32_t count, std::int32_t studio) {
    QuorvaleDataAccess access;
    if (GetMinimalQuorvaleData(in_data, access) == nullptr)
        return;
    access.Session()->lastParticleCount = count;
    access.Session()->studioModelChoice = studio;
}
