// A node kind for the editor tests (a few inputs and outputs, a plain box) and the building of a
// small graph in an editor container. Shared by the in-process tests and the probe effect.
#pragma once

#include <cstdio>
#include <vector>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "editor/MainUiContainer.h"

class GraphUiTestNode : public BasicNodeData {
public:
    explicit GraphUiTestNode(GR_UIGlobalData* globalData = nullptr) : BasicNodeData(globalData) {}
    GraphUiTestNode(int inputCount, int outputCount, const char* name, int icon = 21)
        : inputs(inputCount), outputs(outputCount), iconIndex(icon) {
        std::snprintf(title, sizeof title, "%s", name);
    }

    const char* GetClassName() const override { return "GraphUiTestNode"; }
    void SetupNewNode() override {
        for (int i = 0; i < inputs; ++i)
            AddConnector(new ConnectorData(KM_ConnectorInput));
        for (int i = 0; i < outputs; ++i)
            AddConnector(new ConnectorData(KM_ConnectorOutput));
    }
    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override {
        auto* box = new BasicNodeUI(globalData);
        std::snprintf(box->title, sizeof box->title, "%s", title);
        std::snprintf(box->kindLabel, sizeof box->kindLabel, "%s", "Test");
        box->iconImageIndex = iconIndex;
        return box;
    }

    int inputs = 0;
    int outputs = 0;
    int iconIndex = 21;
    char title[64] = {};
};

// A new node of the kind in the editor, its box placed with its top-left corner at (x, y).
inline BasicNodeUI* AddTestNode(MainUiContainer& editor, int inputs, int outputs, const char* name, int x,
                                int y, int icon = 21) {
    BasicNodeUI* box = editor.CreateNewNode(new GraphUiTestNode(inputs, outputs, name, icon));
    if (box != nullptr)
        box->MoveTo(x, y);
    return box;
}

// The first connector of a box with the type, or null.
inline ConnectorUI* ConnectorOf(BasicNodeUI* box, std::int32_t type, int nth = 0) {
    for (int i = 0; i < box->connectorCount; ++i) {
        ConnectorUI* c = box->FindConnectorByIndex(i);
        if (c != nullptr && c->type == type && nth-- == 0)
            return c;
    }
    return nullptr;
}

// Links the data of two connectors both ways, as a stored graph holds them.
inline void LinkData(ConnectorData* a, ConnectorData* b) {
    a->AddLink(b);
    b->AddLink(a);
}
