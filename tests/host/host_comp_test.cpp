// Compositions duplicated through the comp suite, and layers and masks made inside undo groups.
#include "host_fixture.h"

#include <algorithm>

namespace {

using host::Value;

class HostCompFixture : public HostFixture {
protected:
    host::Item* itemNamed(const std::string& name) {
        for (auto& i : h->project().items)
            if (i->name == name)
                return i.get();
        return nullptr;
    }
    AEGP_CompH handle(host::Comp* c) { return reinterpret_cast<AEGP_CompH>(c); }
    AEGP_LayerH handle(host::Layer* l) { return reinterpret_cast<AEGP_LayerH>(l); }
};

TEST_F(HostCompFixture, DuplicateCompCopiesLayersAndEffectsAndGoesWithOneUndo) {
    // A comp in a folder, with its own settings.
    host::Item* folder = nullptr;
    auto* items = suite<AEGP_ItemSuite7>(kAEGPItemSuite, 7);
    ASSERT_EQ(items->AEGP_CreateNewFolder("Shots", nullptr, reinterpret_cast<AEGP_ItemH*>(&folder)), 0);
    comp->item->parent = folder;
    comp->current_time = 0.4;
    comp->pixel_aspect = 2;
    comp->bg = {0.1, 0.2, 0.3, 1};
    h->setWorkArea(*comp, 0.2, 1.2);

    // The solid: keyframed position, a mask, a switch, and two effects (one switched off).
    layer->flags |= AEGP_LayerFlag_ADJUSTMENT_LAYER;
    layer->in_point = 0.1;
    layer->stream(AEGP_LayerStream_POSITION)->keys = {{0, {{1, 2, 0, 0}}}, {1, {{30, 40, 0, 0}}}};
    host::Mask* mask = h->addMask(*layer);
    mask->outline.vertices = {{1, 2}, {10, 2}, {10, 20}};
    mask->opacity.keys = {{0.5, {{40, 0, 0, 0}}}};
    host::EffectInstance* first = apply();
    host::EffectInstance* second = apply();
    Value v;
    v.v[0] = 70;
    ASSERT_EQ(h->setParam(*first, P_AMOUNT, v, 0.5), PF_Err_NONE); // a keyframe; counter 1
    second->flags &= ~AEGP_EffectFlags_ACTIVE;
    // A camera, a spot light parented to it, and a text layer.
    host::Layer* camera = h->addLayer(*comp, AEGP_ObjectType_CAMERA, "Camera");
    camera->stream(AEGP_LayerStream_ZOOM)->value.v[0] = 500;
    camera->film_size = 24;
    host::Layer* light = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Light");
    light->light_type = AEGP_LightType_SPOT;
    light->parent = camera;
    host::Layer* text = h->addLayer(*comp, AEGP_ObjectType_TEXT, "Title");
    text->text = "Hello";
    text->text_size = 30;
    const size_t before = h->project().items.size();

    auto* cs = suite<AEGP_CompSuite14>(kAEGPCompSuite, 14);
    auto* ut = suite<AEGP_UtilitySuite6>(kAEGPUtilitySuite, 6);
    h->calls.clear();
    ASSERT_EQ(ut->AEGP_StartUndoGroup("Duplicate"), 0);
    AEGP_CompH dup = nullptr;
    ASSERT_EQ(cs->AEGP_DuplicateComp(handle(comp), &dup), 0);
    ASSERT_EQ(ut->AEGP_EndUndoGroup(), 0);
    ASSERT_NE(dup, nullptr);
    host::Comp* copy = reinterpret_cast<host::Comp*>(dup);
    ASSERT_EQ(h->project().items.size(), before + 1);
    EXPECT_EQ(h->project().items.back()->comp.get(), copy);
    AEGP_ItemH dupItem = nullptr;
    ASSERT_EQ(cs->AEGP_GetItemFromComp(dup, &dupItem), 0);
    char name[AEGP_MAX_ITEM_NAME_SIZE] = {};
    ASSERT_EQ(items->AEGP_GetItemName(dupItem, name), 0);
    EXPECT_STREQ(name, "Comp 2");
    EXPECT_EQ(copy->item->parent, folder);
    EXPECT_NE(copy->item->id, comp->item->id);
    EXPECT_EQ(copy->item->width, 64);
    EXPECT_EQ(copy->item->height, 32);
    EXPECT_EQ(copy->item->duration, 2);
    EXPECT_EQ(copy->fps, 25);
    EXPECT_EQ(copy->current_time, 0.4);
    EXPECT_EQ(copy->pixel_aspect, 2);
    EXPECT_EQ(copy->bg, comp->bg);
    EXPECT_EQ(copy->work_start, 0.2);
    EXPECT_EQ(copy->work_duration, 1.2);
    EXPECT_EQ(h->project().active, comp->item); // the source stays the active item

    // Every layer, in order, with its IDs, streams, masks, switches and kind's own data.
    ASSERT_EQ(copy->layers.size(), comp->layers.size());
    for (size_t i = 0; i < comp->layers.size(); ++i) {
        const host::Layer& s = *comp->layers[i];
        const host::Layer& d = *copy->layers[i];
        SCOPED_TRACE(s.name);
        EXPECT_NE(&s, &d);
        EXPECT_EQ(d.comp, copy);
        EXPECT_EQ(d.id, s.id);
        EXPECT_EQ(d.name, s.name);
        EXPECT_EQ(d.object_type, s.object_type);
        EXPECT_EQ(d.flags, s.flags);
        EXPECT_EQ(d.source, s.source);
        EXPECT_EQ(d.in_point, s.in_point);
        EXPECT_EQ(d.duration, s.duration);
        ASSERT_EQ(d.streams.size(), s.streams.size());
        for (size_t k = 0; k < s.streams.size(); ++k) {
            EXPECT_EQ(d.streams[k].first, s.streams[k].first);
            EXPECT_EQ(d.streams[k].second.value, s.streams[k].second.value);
            ASSERT_EQ(d.streams[k].second.keys.size(), s.streams[k].second.keys.size());
            for (size_t n = 0; n < s.streams[k].second.keys.size(); ++n)
                EXPECT_EQ(d.streams[k].second.keys[n].value, s.streams[k].second.keys[n].value);
        }
        EXPECT_EQ(d.text, s.text);
        EXPECT_EQ(d.text_size, s.text_size);
        EXPECT_EQ(d.light_type, s.light_type);
        EXPECT_EQ(d.film_size, s.film_size);
        ASSERT_EQ(d.masks.size(), s.masks.size());
        EXPECT_EQ(d.effects.size(), s.effects.size());
    }
    host::Layer* solidCopy = copy->layers[3].get();
    ASSERT_EQ(solidCopy->masks.size(), 1u);
    EXPECT_NE(solidCopy->masks[0].get(), mask);
    EXPECT_EQ(solidCopy->masks[0]->id, mask->id);
    EXPECT_EQ(solidCopy->masks[0]->outline.vertices.size(), 3u);
    EXPECT_EQ(solidCopy->masks[0]->opacity.keys.size(), 1u);
    EXPECT_EQ(copy->layers[1]->parent, copy->layers[2].get()); // the light follows the copied camera
    EXPECT_EQ(copy->layers[1]->light_type, AEGP_LightType_SPOT);

    // The effects are duplicated as a single effect is: values (arbitrary data through COPY), the
    // source flattened and set up again, the copy set up from the flat data.
    ASSERT_EQ(solidCopy->effects.size(), 2u);
    host::EffectInstance* c1 = solidCopy->effects[0].get();
    host::EffectInstance* c2 = solidCopy->effects[1].get();
    EXPECT_EQ(c1->layer, solidCopy);
    EXPECT_EQ(commands(),
              (std::vector<int>{PF_Cmd_ARBITRARY_CALLBACK, PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_RESETUP,
                                PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_ARBITRARY_CALLBACK, PF_Cmd_SEQUENCE_FLATTEN,
                                PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_RESETUP}));
    EXPECT_EQ(lifecycle(c1->uid), std::vector<int>{PF_Cmd_SEQUENCE_RESETUP});
    EXPECT_EQ(lifecycle(first->uid), (std::vector<int>{PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_RESETUP}));
    EXPECT_EQ(counter(*c1), 1);
    ASSERT_EQ(c1->streams[P_AMOUNT].keys.size(), 1u);
    EXPECT_EQ(c1->streams[P_AMOUNT].keys[0].value.v[0], 70);
    EXPECT_NE(c1->streams[P_DATA].value.arb, first->streams[P_DATA].value.arb);
    EXPECT_EQ(arbValue(c1->streams[P_DATA].value.arb), 1.5);
    EXPECT_FALSE(c2->flags & AEGP_EffectFlags_ACTIVE);
    const uint64_t u1 = c1->uid, u2 = c2->uid;

    // One undo takes the comp out, its effects set down first; redo brings all back.
    ASSERT_EQ(h->undoStack().size(), 3u); // the work area, the Amount key, then the duplicate
    h->calls.clear();
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(h->project().items.size(), before);
    EXPECT_EQ(itemNamed("Comp 2"), nullptr);
    EXPECT_EQ(h->findInstance(u1), nullptr);
    EXPECT_EQ(h->findInstance(u2), nullptr);
    EXPECT_EQ(lifecycle(u1),
              (std::vector<int>{PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_FLATTEN,
                                PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_SETDOWN}));
    AEGP_ItemH stale = nullptr;
    EXPECT_NE(cs->AEGP_GetItemFromComp(dup, &stale), 0); // the handle is refused while undone
    EXPECT_EQ(comp->layers.size(), 4u);
    EXPECT_EQ(layer->effects.size(), 2u);
    EXPECT_EQ(comp->work_duration, 1.2);
    ASSERT_TRUE(h->redo());
    ASSERT_EQ(itemNamed("Comp 2"), copy->item);
    ASSERT_EQ(copy->layers[3]->effects.size(), 2u);
    EXPECT_EQ(copy->layers[3]->effects[0]->uid, u1);
    EXPECT_EQ(copy->layers[3]->effects[1]->uid, u2);
    EXPECT_EQ(counter(*copy->layers[3]->effects[0]), 1);
    EXPECT_EQ(copy->layers[3]->effects[0]->streams[P_AMOUNT].keys[0].value.v[0], 70);

    // Undone and dropped (a new change clears redo): everything it held is given back.
    ASSERT_TRUE(h->undo());
    h->setWorkArea(*comp, 0, 2);
    h->exit();
    EXPECT_EQ(h->memory().liveCount(), 0u);
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

TEST_F(HostCompFixture, DuplicateNamesFollowTheHostsNumbering) {
    struct Case {
        const char* source;
        std::vector<std::string> existing;
        const char* expected;
    } cases[] = {
        {"Main", {}, "Main 2"},
        {"Main", {"Main 2", "Main 3"}, "Main 4"},
        {"Comp 1", {}, "Comp 2"},
        {"Comp 1", {"Comp 2"}, "Comp 3"},
        {"Shot 09", {}, "Shot 10"},
        {"Shot 009", {"Shot 010"}, "Shot 011"},
        {"v2", {}, "v3"},
        {"7", {}, "8"},
        {"", {}, " 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        h->closeProject();
        h->newComp(c.source, 8, 8, 25, 1);
        for (const std::string& n : c.existing)
            h->newComp(n, 8, 8, 25, 1);
        EXPECT_EQ(h->duplicateName(c.source), c.expected);
    }
}

TEST_F(HostCompFixture, AFailedOrRefusedDuplicateLeavesNoCopy) {
    apply();
    apply();
    auto* cs = suite<AEGP_CompSuite14>(kAEGPCompSuite, 14);
    const size_t items = h->project().items.size();
    auto liveEffects = [&] {
        size_t n = 0;
        for (auto& i : h->project().items)
            if (i->comp)
                for (auto& l : i->comp->layers)
                    n += l->effects.size();
        return n;
    };
    // Every allocation on the way refused in turn: no comp and no effect copy is left; copies made
    // before the failure are set down.
    AEGP_CompH dup = nullptr;
    bool rolledBack = false;
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 100);
        h->memory().failAllocations(1, skip);
        h->calls.clear();
        dup = reinterpret_cast<AEGP_CompH>(1);
        const A_Err err = cs->AEGP_DuplicateComp(handle(comp), &dup);
        h->memory().failAllocations(0);
        if (!err)
            break;
        SCOPED_TRACE(skip);
        EXPECT_EQ(dup, nullptr);
        EXPECT_EQ(h->project().items.size(), items);
        EXPECT_TRUE(h->undoStack().empty());
        EXPECT_EQ(liveEffects(), 2u);
        const std::vector<int> cmds = lifecycle();
        rolledBack |= std::count(cmds.begin(), cmds.end(), PF_Cmd_SEQUENCE_SETDOWN) > 0;
    }
    EXPECT_TRUE(rolledBack);
    // The first that went through is an undo step of its own (no group was open).
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(h->project().items.size(), items + 1);
    EXPECT_EQ(liveEffects(), 4u);
    ASSERT_EQ(h->undoStack().size(), 1u);
    EXPECT_EQ(h->undoStack().back().name, "Duplicate Composition");
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(h->project().items.size(), items);
    EXPECT_EQ(liveEffects(), 2u);

    // An injected refusal, a null output and something that is no comp are refused.
    h->inject["AEGP_DuplicateComp"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    EXPECT_EQ(cs->AEGP_DuplicateComp(handle(comp), &dup), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_NE(cs->AEGP_DuplicateComp(handle(comp), nullptr), 0);
    EXPECT_NE(cs->AEGP_DuplicateComp(reinterpret_cast<AEGP_CompH>(layer), &dup), 0);
    EXPECT_EQ(h->project().items.size(), items);
    h->errors.clear();
    h->exit();
    EXPECT_EQ(h->memory().liveCount(), 0u);
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

TEST_F(HostCompFixture, AnEffectDuplicatingItsOwnCompIsNotCalledBack) {
    host::EffectInstance* self = apply();
    host::EffectInstance* other = apply();
    Value v;
    v.v[0] = 70;
    ASSERT_EQ(h->setParam(*self, P_AMOUNT, v), PF_Err_NONE); // counters 1
    ASSERT_EQ(h->setParam(*other, P_AMOUNT, v), PF_Err_NONE);
    h->calls.clear();
    TestMessage m;
    m.op = 4; // the effect duplicates its own comp from inside its entry
    ASSERT_EQ(h->cmdCompletelyGeneral(*self, &m), PF_Err_NONE);
    EXPECT_EQ(m.handled, 1);
    ASSERT_EQ(m.answer, 0);
    host::Comp* copy = h->project().items.back()->comp.get();
    ASSERT_NE(copy, comp);
    ASSERT_EQ(copy->layers[0]->effects.size(), 2u);
    host::EffectInstance* selfCopy = copy->layers[0]->effects[0].get();
    host::EffectInstance* otherCopy = copy->layers[0]->effects[1].get();
    // The running instance gets no FLATTEN while its entry runs; its copy starts afresh. The other
    // is duplicated as usual.
    EXPECT_EQ(lifecycle(self->uid), std::vector<int>{PF_Cmd_COMPLETELY_GENERAL});
    EXPECT_EQ(lifecycle(selfCopy->uid), std::vector<int>{PF_Cmd_SEQUENCE_SETUP});
    EXPECT_EQ(lifecycle(otherCopy->uid), std::vector<int>{PF_Cmd_SEQUENCE_RESETUP});
    EXPECT_EQ(selfCopy->streams[P_AMOUNT].value.v[0], 70);
    EXPECT_EQ(counter(*self), 1);
    EXPECT_EQ(counter(*selfCopy), 0);
    EXPECT_EQ(counter(*otherCopy), 1);
    h->exit();
    EXPECT_EQ(h->memory().liveCount(), 0u);
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

TEST_F(HostCompFixture, LayersAndMasksMadeInAGroupGoWithUndo) {
    auto* cs = suite<AEGP_CompSuite14>(kAEGPCompSuite, 14);
    auto* ls = suite<AEGP_LayerSuite5>(kAEGPLayerSuite, 5);
    auto* ms = suite<AEGP_LayerMaskSuite6>(kAEGPLayerMaskSuite, 6);
    // Made outside a group: final.
    AEGP_LayerH kept = nullptr;
    ASSERT_EQ(cs->AEGP_CreateNullInComp("Kept", handle(comp), nullptr, &kept), 0);
    EXPECT_TRUE(h->undoStack().empty());

    h->startUndoGroup("Make");
    AEGP_LayerH null = nullptr, cam = nullptr;
    ASSERT_EQ(cs->AEGP_CreateNullInComp("Null", handle(comp), nullptr, &null), 0);
    ASSERT_EQ(cs->AEGP_CreateCameraInComp("Camera", handle(comp), nullptr, &cam), 0);
    AEGP_MaskRefH m1 = nullptr, m2 = nullptr;
    A_long index = -1;
    ASSERT_EQ(ms->AEGP_CreateNewMask(handle(layer), &m1, &index), 0); // on an older layer
    ASSERT_EQ(ms->AEGP_CreateNewMask(null, &m2, &index), 0);          // on a new one
    host::Layer* nullLayer = reinterpret_cast<host::Layer*>(null);
    host::EffectInstance* e = nullptr;
    ASSERT_EQ(h->applyEffect(*nullLayer, *plugin, &e), PF_Err_NONE);
    const uint64_t uid = e->uid;
    h->endUndoGroup();
    // An effect applied later outside a group leaves with its layer and comes back with it.
    host::Layer* camLayer = reinterpret_cast<host::Layer*>(cam);
    host::EffectInstance* late = nullptr;
    ASSERT_EQ(h->applyEffect(*camLayer, *plugin, &late), PF_Err_NONE);
    const uint64_t lateUid = late->uid;
    ASSERT_EQ(comp->layers.size(), 4u);
    const A_long nullId = nullLayer->id;

    AEGP_CollectionItemV2 selected{};
    selected.type = AEGP_CollectionItemType_LAYER;
    selected.u.layer.layerH = null;
    comp->selection.push_back(selected);
    selected.u.layer.layerH = kept;
    comp->selection.push_back(selected);

    h->calls.clear();
    ASSERT_TRUE(h->undo());
    ASSERT_EQ(comp->selection.size(), 1u); // the selection lets go of what left
    EXPECT_EQ(comp->selection[0].u.layer.layerH, kept);
    ASSERT_EQ(comp->layers.size(), 2u);
    EXPECT_EQ(comp->layers[0].get(), reinterpret_cast<host::Layer*>(kept));
    EXPECT_TRUE(layer->masks.empty());
    EXPECT_EQ(h->findInstance(uid), nullptr);
    EXPECT_EQ(h->findInstance(lateUid), nullptr);
    const std::vector<int> cmds = lifecycle();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), PF_Cmd_SEQUENCE_SETDOWN), 2);
    // Handles to what left are refused.
    A_long n = 0;
    EXPECT_NE(ms->AEGP_GetLayerNumMasks(null, &n), 0);
    AEGP_MaskIDVal id = 0;
    EXPECT_NE(ms->AEGP_GetMaskID(m1, &id), 0);
    AEGP_LayerH found = nullptr;
    EXPECT_NE(ls->AEGP_GetLayerFromLayerID(handle(comp), nullId, &found), 0);

    ASSERT_TRUE(h->redo());
    ASSERT_EQ(comp->layers.size(), 4u);
    EXPECT_EQ(comp->layers[0].get(), camLayer);
    EXPECT_EQ(comp->layers[1].get(), nullLayer);
    EXPECT_EQ(nullLayer->id, nullId);
    ASSERT_EQ(layer->masks.size(), 1u);
    ASSERT_EQ(ms->AEGP_GetMaskID(m1, &id), 0);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(nullLayer->masks.size(), 1u);
    ASSERT_EQ(nullLayer->effects.size(), 1u);
    EXPECT_EQ(nullLayer->effects[0]->uid, uid);
    ASSERT_EQ(camLayer->effects.size(), 1u);
    EXPECT_EQ(camLayer->effects[0]->uid, lateUid);

    // Undone and dropped: the held layers, mask and effects are given back.
    ASSERT_TRUE(h->undo());
    h->setWorkArea(*comp, 0, 1);
    h->exit();
    EXPECT_EQ(h->memory().liveCount(), 0u);
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

} // namespace

namespace {

// A null lasts the duration it is given; a layer deleted inside a group comes back with undo, in its
// place, with its ID and its effects, and leaves again with redo; outside a group the deletion is
// final. Refused: a layer handle no longer in a comp, and an injected failure (nothing changes).
TEST_F(HostCompFixture, DeletedLayersComeBackWithUndoOnlyInsideAGroup) {
    auto* cs = suite<AEGP_CompSuite14>(kAEGPCompSuite, 14);
    auto* ls = suite<AEGP_LayerSuite5>(kAEGPLayerSuite, 5);
    const A_Time twoSeconds{2 * 2400, 2400};
    AEGP_LayerH null = nullptr;
    ASSERT_EQ(cs->AEGP_CreateNullInComp("Null", handle(comp), &twoSeconds, &null), 0);
    host::Layer* nullLayer = reinterpret_cast<host::Layer*>(null);
    EXPECT_DOUBLE_EQ(nullLayer->duration, 2.0);
    const A_Time negative{-1, 2400};
    AEGP_LayerH refused = nullptr;
    EXPECT_NE(cs->AEGP_CreateNullInComp("Bad", handle(comp), &negative, &refused), 0);
    EXPECT_EQ(refused, nullptr);

    host::EffectInstance* e = nullptr;
    ASSERT_EQ(h->applyEffect(*nullLayer, *plugin, &e), PF_Err_NONE);
    const uint64_t uid = e->uid;
    const A_long nullId = nullLayer->id;
    ASSERT_EQ(comp->layers.size(), 2u);
    ASSERT_EQ(comp->layers[0].get(), nullLayer);

    h->inject["AEGP_DeleteLayer"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    EXPECT_EQ(ls->AEGP_DeleteLayer(null), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(comp->layers.size(), 2u);

    h->startUndoGroup("Delete");
    ASSERT_EQ(ls->AEGP_DeleteLayer(null), 0);
    h->endUndoGroup();
    ASSERT_EQ(comp->layers.size(), 1u);
    EXPECT_EQ(comp->layers[0].get(), layer);
    EXPECT_EQ(h->findInstance(uid), nullptr);
    A_long id = 0;
    EXPECT_NE(ls->AEGP_GetLayerID(null, &id), 0); // the handle is refused while the layer is out
    EXPECT_NE(ls->AEGP_DeleteLayer(null), 0);

    ASSERT_TRUE(h->undo());
    ASSERT_EQ(comp->layers.size(), 2u);
    EXPECT_EQ(comp->layers[0]->id, nullId);
    EXPECT_EQ(comp->layers[0]->name, "Null");
    ASSERT_NE(h->findInstance(uid), nullptr);
    EXPECT_EQ(h->findInstance(uid)->layer, comp->layers[0].get());
    ASSERT_TRUE(h->redo());
    ASSERT_EQ(comp->layers.size(), 1u);
    EXPECT_EQ(h->findInstance(uid), nullptr);
    ASSERT_TRUE(h->undo());
    ASSERT_EQ(comp->layers.size(), 2u);

    // Outside a group: final, nothing to undo.
    const size_t steps = h->undoStack().size();
    ASSERT_EQ(ls->AEGP_DeleteLayer(reinterpret_cast<AEGP_LayerH>(comp->layers[0].get())), 0);
    EXPECT_EQ(comp->layers.size(), 1u);
    EXPECT_EQ(h->undoStack().size(), steps);
    EXPECT_EQ(h->findInstance(uid), nullptr);

    // An injected failure after calls let through: the first null is made, the second refused.
    h->inject["AEGP_CreateNullInComp"] = PF_Err_OUT_OF_MEMORY;
    h->inject_skip["AEGP_CreateNullInComp"] = 1;
    AEGP_LayerH a = nullptr, b = nullptr, c = nullptr;
    EXPECT_EQ(cs->AEGP_CreateNullInComp("A", handle(comp), nullptr, &a), 0);
    EXPECT_EQ(cs->AEGP_CreateNullInComp("B", handle(comp), nullptr, &b), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(cs->AEGP_CreateNullInComp("C", handle(comp), nullptr, &c), 0);
    EXPECT_EQ(comp->layers.size(), 3u);
    EXPECT_TRUE(h->inject.empty());
    EXPECT_TRUE(h->inject_skip.empty());
    h->exit();
    EXPECT_EQ(h->memory().liveCount(), 0u);
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

} // namespace
