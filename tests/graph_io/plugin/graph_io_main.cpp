// The main effect, as built from its own sources, with one more request for the graph tests: a
// completely-general record tagged "GraphIODrv" builds, saves, loads and describes the instance's graph
// through the main effect's own code. Every other command goes to the main effect's entry.
#include <cstdio>
#include <cstring>
#include <string>

#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "editor/MainUiContainer.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "plugin_shell/GraphStore.h"
#include "tests/graph_io/plugin/graph_io_drive.h"

namespace {

PF_Err MakeDefaultArb(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

void Describe(QuorvaleGlobalData* data, MainUiContainer* container, GraphIODrive& d) {
    TreeHouse* tree = data->graph.treeHouse.get();
    d.nodeCount = tree != nullptr ? tree->NodeCount() : 0;
    d.boxCount = container != nullptr ? static_cast<std::int32_t>(container->NodeBoxes().size()) : 0;
    d.linkLines = container != nullptr ? container->LinkCount() : 0;
    if (data->persist.generalBundleData != nullptr)
        d.nodeBundles = static_cast<std::int32_t>(data->persist.generalBundleData->nodeBundles.size());
    LayerContolEffects catalogue(data->host.layer, data);
    catalogue.GatherNodes();
    catalogue.GetNodeStates();
    for (int i = 0; i < d.nodeCount && i < 16; ++i) {
        BasicNodeData* node = tree->nodes[static_cast<std::size_t>(i)];
        GraphIONodeInfo& info = d.nodes[i];
        std::snprintf(info.className, sizeof info.className, "%s", node->GetClassName());
        info.uid = node->uid;
        info.solo = node->solo ? 1 : 0;
        if (auto* selection = dynamic_cast<SelectionNode*>(node)) {
            info.layerCount = selection->layerCount;
            for (int k = 0; k < 4 && k < selection->layerCount; ++k)
                info.layerIDs[k] = selection->layers[k].layerID;
        }
        if (auto* controlled = dynamic_cast<NodeWithExternalControls*>(node))
            std::snprintf(info.name, sizeof info.name, "%.*s", static_cast<int>(sizeof info.name - 1),
                          controlled->nodeName);
        for (ConnectorData* c : node->connectors)
            info.linkCount += static_cast<std::int32_t>(c->links.size());
        if (BasicNodeUI* box = container != nullptr ? container->FindNodeByNodeData(node) : nullptr) {
            info.hasBox = 1;
            info.left = box->rect.left;
            info.top = box->rect.top;
            info.marked = std::strcmp(box->statusText, "mark") == 0 ? 1 : 0;
            info.selected = box->selected;
            info.shy = box->shy;
            info.helpers = box->helpers;
            info.effectActive = box->effectActive;
            info.redrawNeeded = box->redrawNeeded;
            std::snprintf(info.title, sizeof info.title, "%.*s", static_cast<int>(sizeof info.title - 1),
                          box->title);
        }
        info.effectIndexTail = -1;
        const int at = catalogue.FindWithUID(node->uid);
        if (at >= 0) {
            GRFX_ScopedMem block;
            info.storedLength =
                GetControlsEffectData(catalogue.effects[static_cast<std::size_t>(at)]->Effect(), data, block);
            info.plainLength = static_cast<std::int32_t>(node->BasicNodeData::SerializeGetSize());
            const char* bytes = static_cast<const char*>(block.GetMem());
            if (info.storedLength >= info.plainLength + 4)
                std::memcpy(&info.effectIndexTail, bytes + info.plainLength, 4);
            const std::size_t name =
                info.storedLength > 0 ? strnlen(bytes, std::size_t(info.storedLength)) : 0;
            if (info.storedLength > 0 && name + 1 + 24 <= std::size_t(info.storedLength))
                std::memcpy(&info.storedUID, bytes + name + 1 + 16, 8);
        }
    }
}

void Drive(PF_InData* in, GraphIODrive& d) {
    // The kinds' registrations live in a static library; nothing else of this build names them.
    static const bool registered = (RegisterNodeKindClasses(), true);
    (void)registered;
    QuorvaleDataAccess access;
    QuorvaleGlobalData* data =
        d.op == kGraphIOSaveUnprepared ? GetMinimalQuorvaleData(in, access) : GetQuorvaleData(in, access);
    if (data == nullptr) {
        d.error = -1;
        return;
    }
    SequenceDataVars* session = access.Session();
    MainUiContainer* container = session->uiContainer;
    switch (d.op) {
    case kGraphIOBuild: {
        std::vector<BasicNodeUI*> boxes;
        const char* name = d.classes;
        for (int i = 0; *name != 0; ++i, name += std::strlen(name) + 1) {
            auto* node = dynamic_cast<BasicNodeData*>(GRFX_CreateClass(data, name));
            if (node == nullptr) {
                d.error = -2;
                return;
            }
            BasicNodeUI* box = container->CreateNewNodeOrPlainBox(node);
            if (box == nullptr) {
                d.error = -3;
                return;
            }
            box->MoveTo(20 + 150 * i, 30 + 60 * i);
            boxes.push_back(box);
        }
        for (std::size_t i = 0; d.noLinks == 0 && i + 1 < boxes.size(); ++i) {
            ConnectorUI* from = FirstConnector(boxes[i], KM_ConnectorOutput);
            ConnectorUI* to = FirstConnector(boxes[i + 1], KM_ConnectorInput);
            if (from == nullptr || to == nullptr || container->CreateLink(from, to, false) < 0) {
                d.error = -4;
                return;
            }
        }
        d.error = SerializeData(data, &session->loadedGeneralState);
        break;
    }
    case kGraphIOSave:
    case kGraphIOSaveUnprepared:
        d.error = SerializeData(data, &session->loadedGeneralState);
        break;
    case kGraphIOSaveUnnamed:
        data->editor.alternativeUndoName = 1;
        d.error = SerializeData(data, &session->loadedGeneralState);
        break;
    case kGraphIOMoveAndSave: {
        std::vector<BasicNodeUI*> boxes = container->NodeBoxes();
        if (d.index < 0 || static_cast<std::size_t>(d.index) >= boxes.size()) {
            d.error = -5;
            return;
        }
        boxes[static_cast<std::size_t>(d.index)]->MoveBy(d.value, d.value);
        d.error = SerializeData(data, &session->loadedGeneralState);
        break;
    }
    case kGraphIOClickBox:
    case kGraphIOSelectBox:
    case kGraphIOSetBoxFlags:
    case kGraphIOToggle:
    case kGraphIOTakeLayers:
    case kGraphIOClearLayers:
    case kGraphIOResetCurrent: {
        std::vector<BasicNodeUI*> boxes = container->NodeBoxes();
        if (d.index < 0 || static_cast<std::size_t>(d.index) >= boxes.size()) {
            d.error = -5;
            return;
        }
        BasicNodeUI* box = boxes[static_cast<std::size_t>(d.index)];
        auto* external = dynamic_cast<NodeWithExternalControlsUI*>(box);
        auto* selection = dynamic_cast<SelectionNodeUI*>(box);
        if (d.op == kGraphIOClickBox && external != nullptr)
            external->MouseUp();
        else if (d.op == kGraphIOSelectBox)
            box->SetSelected();
        else if (d.op == kGraphIOSetBoxFlags) {
            box->selected = (d.value & 1) != 0 ? 1 : 0;
            box->node->solo = (d.value & 2) != 0;
            box->shy = (d.value & 4) != 0 ? 1 : 0;
            box->helpers = (d.value & 8) != 0 ? 0 : 1;
        } else if (d.op == kGraphIOToggle) {
            if (d.value == 0)
                GeneralNodeCallFromContextMenuSolo(box);
            else if (d.value == 1)
                GeneralNodeCallFromContextMenuShy(box);
            else
                GeneralNodeCallFromContextMenuHelpers(box);
        } else if (d.op == kGraphIOTakeLayers && selection != nullptr)
            selection->getLayerSelection();
        else if (d.op == kGraphIOClearLayers && selection != nullptr)
            selection->clearLayerSelection();
        else if (d.op == kGraphIOResetCurrent) {
            GRBaseUIElement* current = box;
            if (d.value == 1)
                for (BasicDataFacilities* child : box->children)
                    if (auto* c = dynamic_cast<ConnectorUI*>(child)) {
                        current = c;
                        break;
                    }
            data->currentElement = current;
            ResetCurrentNodeSelection(data);
            data->currentElement = nullptr;
        }
        break;
    }
    case kGraphIOUpdateActive:
        for (BasicNodeUI* box : container->NodeBoxes())
            if (auto* external = dynamic_cast<NodeWithExternalControlsUI*>(box))
                external->UpdateEffectActiveStatus();
        break;
    case kGraphIOClearRedraw:
        for (BasicNodeUI* box : container->NodeBoxes())
            box->redrawNeeded = 0;
        break;
    case kGraphIOFlowStructure: {
        QuorvaleFlowStructure flow;
        flow.UseInternalFacilities(&access.Identity(), in->pica_basicP);
        flow.GlobalData()->host.in_data = in;
        flow.InitFromLayer(data->host.layer);
        d.nodeCount = flow.GetNodeTree() != nullptr ? flow.GetNodeTree()->NodeCount() : 0;
        d.boxCount = static_cast<std::int32_t>(flow.GetMainUIContainer()->NodeBoxes().size());
        d.linkLines = flow.GetMainUIContainer()->LinkCount();
        d.generalState = 0;
        return;
    }
    case kGraphIOSaveInEvent: {
        data->eventData.suites = new AEGP_SuiteHandler(in->pica_basicP);
        d.error = SerializeData(data, &session->loadedGeneralState);
        delete data->eventData.suites;
        data->eventData.suites = nullptr;
        if (d.value == 1)
            data->CloseOpenUndoGroup();
        break;
    }
    case kGraphIOMark:
        for (BasicNodeUI* box : container->NodeBoxes())
            std::strcpy(box->statusText, "mark");
        break;
    case kGraphIOUpdateNames:
        for (BasicNodeUI* box : container->NodeBoxes())
            if (auto* external = dynamic_cast<NodeWithExternalControlsUI*>(box))
                external->UpdateEffectName();
        break;
    default:
        break;
    }
    d.generalState = session->loadedGeneralState;
    Describe(data, container, d);
}

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                      PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    if (cmd == PF_Cmd_COMPLETELY_GENERAL && extra != nullptr && std::memcmp(extra, "GraphIODrv", 11) == 0) {
        auto& d = *static_cast<GraphIODrive*>(extra);
        try {
            Drive(in_data, d);
        } catch (...) {
            d.error = -100;
        }
        d.done = 1;
        return PF_Err_NONE;
    }
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), MakeDefaultArb, HandleArbitrary};
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}
