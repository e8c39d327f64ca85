// The main effect, built from its own sources, with one more request for the scene builder: a
// completely-general record tagged "SceneBuild" lays out a graph as the editor does and saves it into
// the controls effects, or gives the stored block of a graph or text value. Every other command goes
// to the main effect's entry, so a project saved with this build opens with the main effect itself.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"
#include "editor/MainUiContainer.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "plugin_shell/GraphStore.h"
#include "tools/scenes/scene_request.h"

namespace {

PF_Err MakeDefaultArb(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

// Places the boxes as a person would in the editor, where links run from a box's bottom to another's
// top: each box one row below the lowest box that feeds it, the boxes of a row side by side, the
// whole clear of the editor's node buttons and top bar.
void PlaceInRows(const std::vector<BasicNodeUI*>& boxes,
                 const std::vector<std::pair<std::size_t, std::size_t>>& links) {
    constexpr int kLeft = 60, kTop = 50, kColumn = 150, kRow = 60;
    std::vector<int> row(boxes.size(), 0);
    // Longest path from a box that nothing feeds; a cycle stops growing after as many rounds as boxes.
    for (std::size_t round = 0; round < boxes.size(); ++round) {
        bool grew = false;
        for (const auto& [a, b] : links)
            if (row[b] < row[a] + 1) {
                row[b] = row[a] + 1;
                grew = true;
            }
        if (!grew)
            break;
    }
    std::vector<int> used(boxes.size() + 1, 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int r = std::min<int>(row[i], static_cast<int>(boxes.size()));
        boxes[i]->MoveTo(kLeft + kColumn * used[r]++, kTop + kRow * r);
    }
}

// The graph of `classes`, each node feeding the next unless links are given.
void BuildGraph(PF_InData* in, SceneRequest& r) {
    QuorvaleDataAccess access;
    QuorvaleGlobalData* data = GetQuorvaleData(in, access);
    if (data == nullptr) {
        r.error = -1;
        return;
    }
    SequenceDataVars* session = access.Session();
    MainUiContainer* container = session->uiContainer;
    std::vector<BasicNodeUI*> boxes;
    const char* end = r.classes + sizeof r.classes;
    for (const char* name = r.classes; name < end && *name != 0; name += strnlen(name, end - name) + 1) {
        if (strnlen(name, end - name) == std::size_t(end - name)) {
            r.error = -2; // a name without its terminating zero
            return;
        }
        auto* node = dynamic_cast<BasicNodeData*>(GRFX_CreateClass(data, name));
        if (node == nullptr) {
            r.error = -3;
            return;
        }
        BasicNodeUI* box = container->CreateNewNodeOrPlainBox(node);
        if (box == nullptr) {
            r.error = -4;
            return;
        }
        boxes.push_back(box);
    }
    // The links asked for, else a chain.
    std::vector<std::pair<std::size_t, std::size_t>> links;
    if (r.link_count < 0 || r.link_count > kSceneMaxLinks) {
        r.error = -10;
        return;
    }
    for (int k = 0; k < r.link_count; ++k) {
        const std::int32_t a = r.links[k][0], b = r.links[k][1];
        if (a < 0 || b < 0 || std::size_t(a) >= boxes.size() || std::size_t(b) >= boxes.size()) {
            r.error = -10;
            return;
        }
        links.push_back({std::size_t(a), std::size_t(b)});
    }
    if (r.link_count == 0)
        for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
            links.push_back({i, i + 1});
    PlaceInRows(boxes, links);
    for (const auto& [a, b] : links) {
        ConnectorUI* from = FirstConnector(boxes[a], KM_ConnectorOutput);
        ConnectorUI* to = FirstConnector(boxes[b], KM_ConnectorInput);
        if (from == nullptr || to == nullptr || container->CreateLink(from, to, false) < 0) {
            r.error = -5;
            return;
        }
    }
    r.error = SerializeData(data, &session->loadedGeneralState);
    r.nodes = static_cast<std::int32_t>(boxes.size());
}

void Answer(SceneRequest& r, const std::vector<unsigned char>& block) {
    if (block.size() > sizeof r.block) {
        r.error = -6;
        return;
    }
    std::memcpy(r.block, block.data(), block.size());
    r.length = static_cast<std::int32_t>(block.size());
}

void Handle(PF_InData* in, SceneRequest& r) {
    if (r.points < 0 || r.points > kSceneMaxPoints) {
        r.error = -7;
        return;
    }
    switch (r.op) {
    case kSceneBuildGraph:
        BuildGraph(in, r);
        break;
    case kSceneColorGraph: {
        ColorGraphDataHandler gradient;
        for (int i = 0; i < r.points; ++i) {
            const float* v = r.values[i];
            gradient.entries.push_back(ColorGraphEntry{v[0], v[1], v[2], v[3], v[4]});
        }
        gradient.count = r.points;
        Answer(r, gradient.StoredBlock(r.uid));
        break;
    }
    case kSceneLineGraph: {
        LineGraphDataHandler graph;
        for (int i = 0; i < r.points; ++i)
            graph.MergePoint(r.values[i][0], r.values[i][1]);
        Answer(r, graph.StoredBlock(r.uid));
        break;
    }
    case kSceneText: {
        const std::size_t length = strnlen(r.text, sizeof r.text);
        if (length == sizeof r.text) {
            r.error = -9; // a text without its terminating zero
            break;
        }
        TextDataHandler text;
        text.text.assign(r.text, length);
        Answer(r, text.StoredBlock(r.uid));
        break;
    }
    default:
        r.error = -8;
        break;
    }
}

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                      PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    if (cmd == PF_Cmd_COMPLETELY_GENERAL && extra != nullptr &&
        std::memcmp(extra, "SceneBuild", sizeof "SceneBuild") == 0) {
        auto& r = *static_cast<SceneRequest*>(extra);
        try {
            Handle(in_data, r);
        } catch (...) {
            r.error = -100;
        }
        r.done = 1;
        return PF_Err_NONE;
    }
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), MakeDefaultArb, HandleArbitrary};
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}
