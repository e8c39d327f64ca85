// The main effect, built from its own sources, with one more request for the preset tests: a
// completely-general record tagged "PresetDrive" builds a graph of real node kinds in the instance's
// editor, describes the editor, or gives the stored block of a graph value. Every other command goes
// to the main effect's entry.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Quorvale_effect/AE/main/EditorPanelEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "editor/MainUiContainer.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "plugin_shell/GraphStore.h"
#include "tests/preset_general/plugin/preset_drive.h"

namespace {

// Answers the preset tests from inside the effect. EntryPointFunc recognises the record by its tag
// and hands it to Drive, which finds the instance's data, session and editor and then runs Build,
// Describe or one of the data handlers. Results and error codes go back in the same record, while
// the host call itself reports success. Group and link numbers in a request count its class names
// in order; the numbers in a description count the editor's own boxes. Other commands pass to the
// main effect, with MakeDefaultArb supplying its default value.
PF_Err MakeDefaultArb(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

int BoxIndex(const std::vector<BasicNodeUI*>& boxes, const BasicNodeData* node) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->node == node)
            return static_cast<int>(i);
    return -1;
}

// A uid of 0 stands for no group: it gives -1 even if a box has uid 0 itself.
int GroupIndex(const std::vector<BasicNodeUI*>& boxes, std::uint64_t uid) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (uid != 0 && boxes[i]->uid == uid)
            return static_cast<int>(i);
    return -1;
}

// Takes one snapshot of the boxes, and the indices in the text count within it, so box 2 of a link
// is the third line. The text is copied last; one that is too long leaves d.description as it was.
void Describe(MainUiContainer* container, PresetDrive& d) {
    const std::vector<BasicNodeUI*> boxes = container->NodeBoxes();
    std::string text;
    for (BasicNodeUI* box : boxes) {
        BasicNodeData* node = box->node;
        text += node != nullptr ? node->GetClassName() : "(none)";
        text += "|";
        text += box->title;
        text += "|group=" + std::to_string(GroupIndex(boxes, box->parentGroupUID));
        text += "|at=" + std::to_string(box->rect.left) + "," + std::to_string(box->rect.top);
        text += "|links=";
        if (node != nullptr) {
            // n counts outputs, c is the place among all of the node's connectors. The number of
            // outputs is not asked for, so the loop runs until the lookup gives no usable index.
            for (int n = 0;; ++n) {
                const int c = node->FindNthOutputConnectorIndex(n);
                if (c < 0 || static_cast<std::size_t>(c) >= node->connectors.size())
                    break;
                for (const LinkData* link : node->connectors[static_cast<std::size_t>(c)]->links) {
                    const ConnectorData* far = link->target;
                    // Output 0 joined to input 1 of box 2 is written "0:2.1,"; a link without a
                    // target becomes "0:-1.-1,".
                    text += std::to_string(n) + ":" +
                            std::to_string(far != nullptr ? BoxIndex(boxes, far->ParentNode()) : -1) + "." +
                            std::to_string(far != nullptr ? far->GetInputIndexInParent() : -1) + ",";
                }
            }
        }
        text += "\n";
    }
    // The ending NUL needs a byte too, so 8191 characters fit and 8192 give -20.
    if (text.size() >= sizeof d.description) {
        d.error = -20;
        return;
    }
    std::memcpy(d.description, text.c_str(), text.size() + 1);
}

// Nodes come first because groups and links refer to finished boxes; boxes[i] is the node of the
// i-th class name. A failure returns at once with its code, before the save, and what was already
// added stays in the editor.
void Build(QuorvaleGlobalData* data, SequenceDataVars* session, MainUiContainer* container, PresetDrive& d) {
    std::vector<BasicNodeUI*> boxes;
    const char* end = d.classes + sizeof d.classes;
    for (const char* name = d.classes; name < end && *name != 0; name += strnlen(name, end - name) + 1) {
        // Checked before the node is made, so boxes.size() stays a valid index into d.at below; a
        // seventeenth name gives -2.
        if (boxes.size() == PresetDrive::kMaxNodes) {
            d.error = -2;
            return;
        }
        // A registered class that is no node casts to null and ends in -3, as does a node for
        // which the container makes no box.
        auto* node = dynamic_cast<BasicNodeData*>(GRFX_CreateClass(data, name));
        BasicNodeUI* box = node != nullptr ? container->CreateNewNodeOrPlainBox(node) : nullptr;
        if (box == nullptr) {
            d.error = -3;
            return;
        }
        const auto& at = d.at[boxes.size()];
        box->MoveTo(at.x, at.y);
        boxes.push_back(box);
    }
    // Runs after the last box is made, so a node can name a later one as its group. An index
    // outside the list is passed over without an error, unlike one in a link.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int g = d.group[i];
        if (g >= 0 && static_cast<std::size_t>(g) < boxes.size())
            boxes[i]->parentGroupUID = boxes[static_cast<std::size_t>(g)]->uid;
    }
    for (int k = 0; k < d.linkCount && k < PresetDrive::kMaxLinks; ++k) {
        const PresetDrive::Link& l = d.links[k];
        if (l.from < 0 || l.to < 0 || static_cast<std::size_t>(l.from) >= boxes.size() ||
            static_cast<std::size_t>(l.to) >= boxes.size()) {
            d.error = -4;
            return;
        }
        BasicNodeUI* from = boxes[static_cast<std::size_t>(l.from)];
        BasicNodeUI* to = boxes[static_cast<std::size_t>(l.to)];
        // A link counts outputs and inputs separately; these lookups turn the counts into places
        // in the node's mixed connector list. A negative place leaves the connector null, which
        // gives -5.
        const int out = from->node->FindNthOutputConnectorIndex(l.output);
        const int in = to->node->FindNthInputConnectorIndex(l.input);
        ConnectorUI* a =
            out >= 0 ? from->FindConnectorByData(from->node->connectors[std::size_t(out)]) : nullptr;
        ConnectorUI* b = in >= 0 ? to->FindConnectorByData(to->node->connectors[std::size_t(in)]) : nullptr;
        if (a == nullptr || b == nullptr || container->CreateLink(a, b, false) < 0) {
            d.error = -5;
            return;
        }
    }
    container->CheckGroupsVisibility();
    // The save's own result becomes the answer, and Drive describes the graph only if it is 0.
    d.error = SerializeData(data, &session->loadedGeneralState);
}

void Drive(PF_InData* in, PresetDrive& d) {
    QuorvaleDataAccess access;
    QuorvaleGlobalData* data = GetQuorvaleData(in, access);
    SequenceDataVars* session = access.Session();
    MainUiContainer* container = session != nullptr ? session->uiContainer : nullptr;
    if (data == nullptr || container == nullptr) {
        d.error = -1;
        return;
    }
    // Keeps the loops over d.values within its 8 rows. It stands before the switch, so a bad count
    // also refuses operations that use no points.
    if (d.points < 0 || d.points > PresetDrive::kMaxPoints) {
        d.error = -6;
        return;
    }
    switch (d.op) {
    case kPresetDriveBuild:
        Build(data, session, container, d);
        if (d.error == 0)
            Describe(container, d);
        break;
    case kPresetDriveDescribe:
        DeserializeData(data, &session->loadedGeneralState, false);
        Describe(container, d);
        break;
    case kPresetDriveLineGraph:
    case kPresetDriveColorGraph:
    case kPresetDriveFilePath: {
        std::vector<unsigned char> block;
        if (d.op == kPresetDriveFilePath) {
            FilePathDataHandler path;
            // Reads at most 1023 characters, so a text that fills the array without a NUL still
            // ends inside it.
            path.SetPath(std::string(d.text, strnlen(d.text, sizeof d.text - 1)));
            block = path.StoredBlock(d.uid);
        } else if (d.op == kPresetDriveLineGraph) {
            LineGraphDataHandler graph;
            for (int i = 0; i < d.points; ++i)
                graph.MergePoint(d.values[i][0], d.values[i][1]);
            block = graph.StoredBlock(d.uid);
        } else {
            ColorGraphDataHandler gradient;
            for (int i = 0; i < d.points; ++i) {
                const float* v = d.values[i];
                gradient.entries.push_back(ColorGraphEntry{v[0], v[1], v[2], v[3], v[4]});
            }
            // The handler keeps its count apart from the entries, so filling the vector by hand
            // means setting both.
            gradient.count = d.points;
            block = gradient.StoredBlock(d.uid);
        }
        // A block over 1024 bytes gives -7 and leaves d.block and d.length as they were.
        if (block.size() > sizeof d.block) {
            d.error = -7;
            break;
        }
        std::memcpy(d.block, block.data(), block.size());
        d.length = static_cast<std::int32_t>(block.size());
        break;
    }
    default:
        d.error = -8;
        break;
    }
}

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                      PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    // Twelve bytes take in the NUL after the eleven letters, so a longer tag with the same
    // beginning does not match.
    if (cmd == PF_Cmd_COMPLETELY_GENERAL && extra != nullptr && std::memcmp(extra, "PresetDrive", 12) == 0) {
        auto& d = *static_cast<PresetDrive*>(extra);
        // Exceptions stop here and become -100, so none passes through the host's call.
        try {
            Drive(in_data, d);
        } catch (...) {
            d.error = -100;
        }
        // Set after failures too: it says that the record was handled, and d.error says how it
        // went.
        d.done = 1;
        return PF_Err_NONE;
    }
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), MakeDefaultArb, HandleArbitrary};
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}

QUORVALE_EXPORT PF_Err EditorPanelEntryFunc(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                            QRV_EditorPanelOp* op) {
    return QuorvaleEditorPanelEntry(in_data, out_data, params, op);
}
