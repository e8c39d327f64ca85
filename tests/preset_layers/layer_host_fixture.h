// A host with one 1920 x 1080 composition holding the main effect's layer (a solid), the editor's
// global data pointing at it, and helpers for layers of the composition.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/json/GRFX_JsonItem.h"
#include "host/src/host.h"
#include "tests/support/host_layer_fixture.h"

class LayerHost : public test_support::HostLayerFixture {
protected:
    void SetUp() override {
        MakeHost();
        AddCompAndLayer(1920, 1080, 25, 10);
        global.host.pica_basicP = h->basicSuite();
        global.host.layer = H(layer);
        global.host.comp = reinterpret_cast<AEGP_CompH>(comp);
    }

    static AEGP_LayerH H(host::Layer* l) { return reinterpret_cast<AEGP_LayerH>(l); }
    static host::Layer* L(AEGP_LayerH l) { return reinterpret_cast<host::Layer*>(l); }

    // The composition's layer of that ID, or null.
    host::Layer* ById(A_long id) const {
        for (const auto& l : comp->layers)
            if (l->id == id)
                return l.get();
        return nullptr;
    }

    // The layer's stream value (x, y, z or the one number).
    std::array<double, 4> ValueOf(host::Layer* l, A_long which) const { return l->stream(which)->value.v; }

    static std::string Text(const GRFX_JsonItem* item) {
        std::string out;
        if (item != nullptr)
            item->Stringify(&out);
        return out;
    }
    // The written text without the writer's line breaks (texts keep theirs escaped).
    static std::string Compact(const GRFX_JsonItem* item) {
        std::string text = Text(item);
        std::erase(text, '\n');
        return text;
    }
    // A JSON text as the writer writes it (its number format), compacted.
    static std::string Norm(const std::string& json) { return Compact(Json(json).get()); }
    static std::unique_ptr<GRFX_JsonItem> Json(const std::string& text) {
        auto item = std::make_unique<GRFX_JsonItem>();
        EXPECT_TRUE(item->Parse(text)) << text;
        return item;
    }
    // Written, then read back as a reader gets it.
    static std::unique_ptr<GRFX_JsonItem> Reread(GRFX_JsonItem* written) {
        std::unique_ptr<GRFX_JsonItem> owned(written);
        return Json(Text(owned.get()));
    }

    KM_GlobalData global;
};
