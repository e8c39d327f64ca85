// An effect for the editor tests: its composition-window port shows a small graph in an editor
// container, and the completely-general command answers the editor's state.
#include <cstring>
#include <memory>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/ui/GRFX_AE_HandleUIEvent.h"
#include "framework/ui_drawing/GRFX_Images.h"
#include "tests/graph_ui/graph_ui_fixture.h"
#include "tests/graph_ui/probe_plugin/graph_ui_probe.h"

namespace {

class ProbeEditorPort;
ProbeEditorPort* gPort = nullptr;

// Emitter -> Particle linked; Field and Force loose.
class ProbeEditorPort : public GRFX_UIPort {
public:
    explicit ProbeEditorPort(PF_InData* in_data) {
        auto* data = new QuorvaleGlobalData;
        SetUIGlobalData(data);
        data->graph.treeHouse = std::make_unique<TreeHouse>(data);
        char folder[QRV_FOLDER_TEXT_SIZE] = {};
        {
            QuorvaleSuiteHandler companion(in_data->pica_basicP);
            companion->QRV_GetResourceFolder(folder);
        }
        LoadImageArray(data, images, folder);
        data->editor.imageTable = images;
        editor = new MainUiContainer(data);
        SetRootElement(editor);
        BasicNodeUI* emitter = AddTestNode(*editor, 0, 1, "Emitter", 60, 60, 21);
        BasicNodeUI* particle = AddTestNode(*editor, 1, 1, "Particle", 60, 200, 22);
        AddTestNode(*editor, 1, 1, "Field", 300, 60, 34);
        AddTestNode(*editor, 1, 0, "Force", 300, 200, 17);
        editor->CreateLink(ConnectorOf(emitter, KM_ConnectorOutput), ConnectorOf(particle, KM_ConnectorInput),
                           false);
        gPort = this;
    }
    ~ProbeEditorPort() override {
        if (gPort == this)
            gPort = nullptr;
        SetRootElement(nullptr);
        ReleaseImageArray(images);
    }

    void Fill(GraphUiProbeQuery& q) const {
        q.portAlive = 1;
        q.linkCount = editor->LinkCount();
        for (GRFX_ImageFile* image : images)
            q.imagesLoaded += image != nullptr && image->HasImage() ? 1 : 0;
        for (BasicNodeUI* box : editor->NodeBoxes()) {
            if (q.boxCount == GraphUiProbeQuery::kMaxBoxes)
                break;
            GraphUiProbeQuery::Box& b = q.boxes[q.boxCount++];
            std::snprintf(b.title, sizeof b.title, "%.31s", box->title);
            b.top = box->rect.top;
            b.left = box->rect.left;
            b.bottom = box->rect.bottom;
            b.right = box->rect.right;
            b.selected = box->selected;
            for (ConnectorData* c : box->node->connectors)
                b.dataLinks += static_cast<std::int32_t>(c->links.size());
        }
    }

private:
    MainUiContainer* editor = nullptr; // the root
    GRFX_ImageFile* images[kEditorImageCount] = {};
};

class ProbeEventHandler : public GRFX_AE_HandleUIEvent {
public:
    GRFX_UIPort* CreateCompWindowPort() override { return new ProbeEditorPort(in_data); }
};

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                                      PF_LayerDef* output, void* extra) {
    try {
        switch (cmd) {
        case PF_Cmd_GLOBAL_SETUP:
            out->my_version = PF_VERSION(1, 0, 0, PF_Stage_DEVELOP, 1);
            out->out_flags = PF_OutFlag_CUSTOM_UI;
            return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP:
            out->num_params = 1;
            return PF_Err_NONE;
        case PF_Cmd_EVENT: {
            ProbeEventHandler handler;
            handler.Process(in, out, params, output, static_cast<PF_EventExtra*>(extra), nullptr, nullptr);
            return PF_Err_NONE;
        }
        case PF_Cmd_COMPLETELY_GENERAL:
            if (extra != nullptr && std::memcmp(extra, "GraphUiQry", 11) == 0) {
                auto* q = static_cast<GraphUiProbeQuery*>(extra);
                if (gPort != nullptr)
                    gPort->Fill(*q);
            }
            return PF_Err_NONE;
        default:
            return PF_Err_NONE;
        }
    } catch (...) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}
