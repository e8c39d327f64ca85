// The editor container of one main-effect instance on the host layer, with the real controls effects
// and their stand-ins: nodes made as the editor makes them (each with its controls effect), linked and
// grouped, presets written from the graph and applied to it, and the documents read back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "editor/MainUiContainer.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/ui_drawing/GR_PlatformInput.h"
#include "nodes/NodeKinds.h"
#include "tests/support/catalogue_fixture.h"

class PresetContainerHost : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        if (HasFatalFailure())
            return;
        std::string error;
        ASSERT_GE(h->loadPlugins(QUORVALE_STANDIN_DIR, &error), 1) << error;
        for (IdentityControlsEntry& entry : data->host.identity.controls)
            if (entry.installedKey == 0)
                if (host::Plugin* p = h->findPlugin(entry.matchName))
                    entry.installedKey = p->key;
        RegisterGraphUIClasses();
        RegisterGraphCoreClasses();
        RegisterNodeKindClasses();
        first = {comp, layer, main};
        UseComp(1920, 1080);
        scratch = std::filesystem::temp_directory_path() /
                  ("quorvale_preset_apply_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
    }

    void TearDown() override {
        editor.reset();
        GR_ForgetPlatformBasicSuite(h->basicSuite());
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
        CatalogueHost::TearDown();
    }

    // A fresh composition of the size, the active item, whose solid carries the main effect, with an
    // empty graph and editor bound to it.
    void UseComp(A_long width, A_long height) {
        editor.reset();
        comp =
            h->newComp("Comp " + std::to_string(width) + "x" + std::to_string(height), width, height, 24, 4)
                ->comp.get();
        layer = h->addSolid(*comp, "Solid", {1, 1, 1, 1}, width, height);
        main = Apply(kMainMatch);
        h->project().active = comp->item;
        Bind();
    }

    // The first composition of the project, made by the host fixture, as the active item, with an
    // empty graph and editor bound to it.
    void UseFirstComp() {
        editor.reset();
        comp = first.comp;
        layer = first.layer;
        main = first.main;
        h->project().active = comp->item;
        Bind();
    }

    // The global data names the main effect on the fixture's layer; a new graph and editor.
    void Bind() {
        data->host.layer = reinterpret_cast<AEGP_LayerH>(layer);
        data->host.comp = reinterpret_cast<AEGP_CompH>(comp);
        data->host.effectIndex = IndexOf(main);
        data->graph.treeHouse = std::make_unique<TreeHouse>(data.get());
        editor = std::make_unique<MainUiContainer>(data.get());
    }

    // A node of the class as the editor's buttons make one: in the graph, with its box at (x, y) and
    // its controls effect applied.
    BasicNodeUI* AddNode(const char* className, int x = 0, int y = 0) {
        auto* node = dynamic_cast<NodeWithExternalControls*>(GRFX_CreateClass(data.get(), className));
        EXPECT_NE(node, nullptr) << className;
        if (node == nullptr)
            return nullptr;
        BasicNodeUI* box = editor->CreateNewNode(node);
        EXPECT_NE(box, nullptr) << className;
        node->AddExternalControls(nullptr);
        if (box != nullptr)
            box->MoveTo(x, y);
        return box;
    }

    // Links the n-th output of `from` to the m-th input of `to`.
    void Link(BasicNodeUI* from, int output, BasicNodeUI* to, int input) {
        ConnectorData* out =
            from->node->FindConnectorByIndex(from->node->FindNthOutputConnectorIndex(output));
        ConnectorData* in = to->node->FindConnectorByIndex(to->node->FindNthInputConnectorIndex(input));
        ASSERT_NE(out, nullptr);
        ASSERT_NE(in, nullptr);
        ASSERT_GE(editor->CreateLink(to->FindConnectorByData(in), from->FindConnectorByData(out), false), 0);
    }

    // The controls effect of a node's box.
    host::EffectInstance* ControlsOf(const BasicNodeUI* box) {
        auto* node = dynamic_cast<NodeWithExternalControls*>(box != nullptr ? box->node : nullptr);
        if (node == nullptr)
            return nullptr;
        // Looking the effect up by the node's UID also remembers its index.
        HeldControlsRef held(node->externalControls);
        if (!node->externalControls.CheckRef())
            return nullptr;
        const int at = node->externalControls.effectIndex;
        return at >= 0 && std::size_t(at) < layer->effects.size() ? layer->effects[std::size_t(at)].get()
                                                                  : nullptr;
    }

    void SetLayerParam(const BasicNodeUI* box, int index, A_long layerId) {
        host::EffectInstance* e = ControlsOf(box);
        ASSERT_NE(e, nullptr);
        host::Value v;
        v.layer_id = layerId;
        ASSERT_EQ(h->setParam(*e, index, v), PF_Err_NONE);
    }

    // The graph written as a preset and read back as a reader gets it.
    std::unique_ptr<GRFX_JsonItem> Create() {
        std::unique_ptr<GRFX_JsonItem> written(editor->PresetsCreate());
        EXPECT_NE(written, nullptr);
        return Json(Text(written.get()));
    }

    void ApplyText(const std::string& text, bool master = false) {
        std::unique_ptr<GRFX_JsonItem> document = Json(text);
        editor->PresetsApply(document.get(), master);
    }

    static std::string Text(const GRFX_JsonItem* item) {
        std::string out;
        if (item != nullptr)
            item->Stringify(&out);
        return out;
    }

    static std::unique_ptr<GRFX_JsonItem> Json(const std::string& text) {
        auto item = std::make_unique<GRFX_JsonItem>();
        EXPECT_TRUE(item->Parse(text)) << text;
        return item;
    }

    static std::vector<std::string> Keys(const GRFX_JsonItem* object) {
        std::vector<std::string> keys;
        for (const GRFX_JsonItem* child : object->children)
            keys.push_back(child->key != nullptr ? child->key : "");
        return keys;
    }

    static double Number(const GRFX_JsonItem* object, const char* path) {
        const GRFX_JsonItem* item = (*object)(path);
        EXPECT_NE(item, nullptr) << path;
        return item != nullptr ? item->number : -1;
    }

    static std::string String(const GRFX_JsonItem* object, const char* path) {
        const GRFX_JsonItem* item = (*object)(path);
        EXPECT_NE(item, nullptr) << path;
        return item != nullptr && item->text != nullptr ? item->text : "";
    }

    host::Layer* LayerById(A_long id) {
        for (const auto& l : comp->layers)
            if (l->id == id)
                return l.get();
        return nullptr;
    }

    struct Place {
        host::Comp* comp;
        host::Layer* layer;
        host::EffectInstance* main;
    };
    Place first{};
    std::unique_ptr<MainUiContainer> editor;
    std::filesystem::path scratch;
};
