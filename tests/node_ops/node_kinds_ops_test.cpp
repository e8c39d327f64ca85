// The per-kind operations as the node kinds answer them: every kind made by the class registry,
// set up as a new node, asked for its handlers, appearance lists and registered parameters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "nodes/tables/NodeAppearanceTables.h"
#include "nodes/tables/NodeKindTable.h"
#include "nodes/tables/NodeParamTables.h"

namespace {

std::unique_ptr<NodeWithExternalControls> MakeKind(const char* className) {
    RegisterNodeKindClasses();
    GRFX_SerializingClass* object = GRFX_CreateClass(nullptr, className);
    auto* node = dynamic_cast<NodeWithExternalControls*>(object);
    if (node == nullptr)
        delete object;
    return std::unique_ptr<NodeWithExternalControls>(node);
}

std::vector<A_long> Registered(const NodeWithExternalControls& node) {
    std::vector<A_long> out;
    for (std::size_t i = 0; i < node.externalControls.ParamCount(); ++i)
        out.push_back(node.externalControls.ParamIndex(i));
    return out;
}

std::vector<A_long> TableIndices(const char* className) {
    std::vector<A_long> out;
    if (const NodeParamList* list = FindNodeParamList(className))
        for (const NodeParamEntry& e : list->entries)
            out.push_back(e.index);
    return out;
}

// Each kind's new node, handlers and registered parameters follow its rows.
TEST(NodeKindsOps, EveryKindFollowsItsRows) {
    for (const NodeKindEntry& kind : kNodeKinds) {
        SCOPED_TRACE(kind.className);
        std::unique_ptr<NodeWithExternalControls> node = MakeKind(kind.className);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetClassName(), kind.className);

        node->SetupNewNode();
        std::vector<KM_ConnectorType> types;
        for (const ConnectorData* c : node->connectors)
            types.push_back(c->type);
        EXPECT_EQ(types, std::vector<KM_ConnectorType>(kind.connectors.begin(), kind.connectors.end()));
        EXPECT_EQ(node->pendingCreation, 1);

        std::unique_ptr<ExternalControlsParamHandler> handler(node->CreateParamHandler());
        ASSERT_NE(handler, nullptr);
        char name[ExternalControlsParamHandler::kMatchNameSize] = {};
        handler->GetControlsMatchName(name);
        EXPECT_STREQ(name, kind.matchName);

        std::unique_ptr<BasicDataFacilities> made(node->CreateNodeUI(nullptr));
        auto* box = dynamic_cast<BasicNodeUI*>(made.get());
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->GetClassName(), kind.boxClass);
        EXPECT_EQ(box->iconImageIndex, kind.icon);
        EXPECT_EQ(box->backgroundImageIndex, kind.background);
        EXPECT_STREQ(box->title, kind.title);
        EXPECT_STREQ(box->kindLabel, kind.kindLabel);

        std::unique_ptr<QuorvaleNodePresetHadler> preset(node->CreatePresetHandler(nullptr, nullptr));
        EXPECT_EQ(preset != nullptr, kind.presetHandlerClass != nullptr);

        std::vector<A_long> expected = TableIndices(kind.className);
        if (std::string(kind.className) == "AuxilaryNode") {
            std::vector<A_long> all = TableIndices("EmitterNode");
            all.insert(all.end(), expected.begin(), expected.end());
            expected = all;
        }
        if (FindNodeParamList(kind.className) != nullptr || std::string(kind.className) == "AuxilaryNode") {
            EXPECT_EQ(Registered(*node), expected);
        }
    }
}

// The kinds answer their appearance tables; the emitter leaves both lists alone for parameter 8
// and for type values 0 and 12; the auxiliary's baseline hides 7 and shows 29.
TEST(NodeKindsOps, KindsAnswerTheirAppearanceTables) {
    struct Case {
        const char* className;
        const NodeAppearanceTable* table;
    };
    const Case cases[] = {
        {"EmitterNode", &kEmitterAppearance},
        {"AuxilaryNode", &kAuxilaryAppearance},
        {"ParticleNode", &kParticleAppearance},
        {"FieldsNode", &kFieldsAppearance},
        {"MotionNode", &kMotionAppearance},
        {"PhysicsForcesNode", &kPhysicsForcesAppearance},
        {"ModelDeformNode", &kModelDeformAppearance},
        {"ReplicatorEmitterNode", &kReplicatorEmitterAppearance},
    };
    for (const Case& c : cases) {
        std::unique_ptr<NodeWithExternalControls> node = MakeKind(c.className);
        ASSERT_NE(node, nullptr) << c.className;
        for (A_long value = 0; value <= 12; ++value) {
            std::vector<A_long> show(1000, -7), hide(1000, -7), wantShow(1000, -7), wantHide(1000, -7);
            node->AppearenceGroup(c.table->popupIndex, value, show.data(), hide.data());
            NodeAppearanceFill(*c.table, c.table->popupIndex, value, wantShow.data(), wantHide.data());
            EXPECT_EQ(show, wantShow) << c.className << " " << value;
            EXPECT_EQ(hide, wantHide) << c.className << " " << value;
        }
    }
    std::unique_ptr<NodeWithExternalControls> emitter = MakeKind("EmitterNode");
    for (auto [index, value] : {std::pair<A_long, A_long>{8, 1}, {7, 0}, {7, 12}}) {
        A_long show[4] = {-7, -7, -7, -7}, hide[4] = {-7, -7, -7, -7};
        emitter->AppearenceGroup(index, value, show, hide);
        EXPECT_EQ(show[0], -7);
        EXPECT_EQ(hide[0], -7);
    }
    std::unique_ptr<NodeWithExternalControls> aux = MakeKind("AuxilaryNode");
    std::vector<A_long> show(100, -7), hide(100, -7);
    aux->AppearenceGroup(-100, 0, show.data(), hide.data());
    EXPECT_EQ(show[0], 29);
    EXPECT_EQ(hide[0], 7);
    // The kinds without tables write nothing.
    for (const char* cls :
         {"LayerSetNode", "SplitterNode", "PhysicsParamsNode", "TransformNode", "ForcesNode"}) {
        std::unique_ptr<NodeWithExternalControls> node = MakeKind(cls);
        A_long s[2] = {-7, -7}, h[2] = {-7, -7};
        node->AppearenceGroup(-100, 0, s, h);
        node->AppearenceGroup(7, 1, s, h);
        EXPECT_EQ(s[0], -7) << cls;
        EXPECT_EQ(h[0], -7) << cls;
    }
}

} // namespace
