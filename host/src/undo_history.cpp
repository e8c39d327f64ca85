// Undo groups, the undo and redo stacks, and applying a group's changes either way.
#include "host/src/undo_history.h"

#include "host/src/host.h"

#include <algorithm>
#include <climits>
#include <set>

namespace host {

// Keeps edits as groups of changes and replays a group in either direction as it moves between the
// undo and redo stacks. Edits are appended to open_group_, which closes when the outermost
// endUndoGroup brings undo_depth_ back to zero; a group with changes is then pushed and the redo
// stack emptied. Stream changes hold their own copies of values, and removed effects and parts are
// held as snapshots, so groups dropped from a stack go through disposeGroup. applyUndo does the
// replay, with movePart carrying whole comps, layers and masks in and out of the project.
UndoHistory::UndoHistory(Host& host) : host_(host) {}

void UndoHistory::startUndoGroup(const std::string& name) {
    host_.record("StartUndoGroup", name);
    // Only the outermost call opens a group: start A, start B, end, end gives one group named A,
    // and B appears only in the host's record.
    if (undo_depth_++ == 0) {
        open_group_ = UndoGroup{};
        open_group_->name = name;
        host_.undo_group_names.push_back(name);
    }
}

void UndoHistory::endUndoGroup() {
    host_.record("EndUndoGroup");
    if (undo_depth_ == 0)
        return; // harmless without an open group
    if (--undo_depth_ > 0)
        return;
    // A group without changes is dropped here and leaves the redo stack as it was.
    if (open_group_ && !open_group_->changes.empty()) {
        // Capture the "after" of every change.
        for (auto& c : open_group_->changes) {
            EffectInstance* e = host_.model().findInstance(c.instance_uid);
            // Presence and work area changes already carry both sides. A deleted instance is no
            // longer found below, so its stream changes keep the values recordDeleted captured.
            if (c.presence != UndoChange::kNoPresence || c.work_comp_item) {
                continue;
            } else if (e && c.index >= 0) {
                captureAfter(c, *e);
            } else if (e) {
                c.group_flags_after = e->group_dyn_flags;
                c.effect_flags_after = e->flags;
            }
        }
        // The redo groups own plugin values and snapshots that clearing the vector alone would not
        // release through the plugin.
        for (auto& g : redo_)
            disposeGroup(g);
        redo_.clear();
        undo_.push_back(std::move(*open_group_));
    }
    open_group_.reset();
}

bool UndoHistory::undo() {
    if (undo_.empty())
        return false;
    // Held locally while it is applied, because applyUndo also writes into it: flat data for the
    // redo, snapshots and effect positions. It goes onto the other stack only afterwards.
    UndoGroup g = std::move(undo_.back());
    undo_.pop_back();
    applyUndo(g, true);
    redo_.push_back(std::move(g));
    return true;
}

bool UndoHistory::redo() {
    if (redo_.empty())
        return false;
    UndoGroup g = std::move(redo_.back());
    redo_.pop_back();
    applyUndo(g, false);
    undo_.push_back(std::move(g));
    return true;
}

void UndoHistory::clear() {
    if (open_group_)
        open_group_.reset();
    // An endUndoGroup still to come from a discarded group then finds depth zero and does nothing.
    undo_depth_ = 0;
    for (auto* stack : {&undo_, &redo_}) {
        for (auto& g : *stack)
            disposeGroup(g);
        stack->clear();
    }
}

bool UndoHistory::holdsBefore(const EffectInstance& e, int index) const {
    return open_group_ && open_group_->held.count({e.uid, index}) > 0;
}

// Keeps only the first "before" of a stream in a group: edits 10 to 20 to 30 store 10 here, and 30
// is captured when the group closes. Without an open group the "after" is captured before this
// returns, so the stream must already hold its new value when this is called.
void UndoHistory::recordChange(EffectInstance* e, Layer*, int index, const Stream& before) {
    if (!e || holdsBefore(*e, index))
        return;
    bool own = !open_group_;
    if (own)
        startUndoGroup("");
    UndoChange c;
    c.instance_uid = e->uid;
    c.index = index;
    c.plugin = e->plugin;
    c.before.type = before.type;
    // A copy of the change's own, which disposeGroup later releases; the caller keeps its stream.
    host_.lifecycle().copyStreamInto(*e, index, before, c.before);
    // Taken once per instance and group, at its first recorded stream change. An entry left empty
    // makes applyUndo skip the resetup for that instance on undo.
    if (!open_group_->flat_at_open.count(e->uid)) {
        std::vector<uint8_t> flat;
        // Never call back into an entry that is running on this thread.
        if (CommandDispatch::callingInstance() != e)
            host_.dispatch().flatSequenceData(*e, &flat);
        open_group_->flat_at_open[e->uid] = flat;
    }
    open_group_->changes.push_back(std::move(c));
    open_group_->held.insert({e->uid, index});
    if (own)
        endUndoGroup();
}

// Erases the keys of one instance over the whole index range, so a later edit under the same uid
// in this group is recorded afresh. Needs an open group.
void UndoHistory::forgetHeld(uint64_t uid) {
    auto& held = open_group_->held;
    held.erase(held.lower_bound({uid, INT_MIN}), held.upper_bound({uid, INT_MAX}));
}

// Wraps a lone change in a group of its own, so it becomes a single undo step.
void UndoHistory::pushChange(UndoChange c) {
    const bool own = !open_group_;
    if (own)
        startUndoGroup("");
    open_group_->changes.push_back(std::move(c));
    if (own)
        endUndoGroup();
}

// The "after" flags are read from the instance when the group closes, which is before this returns
// if no group was open. The new flags must therefore be set on the instance first.
void UndoHistory::recordGroupChange(EffectInstance& e, A_long group_before, A_long flags_before) {
    UndoChange c;
    c.instance_uid = e.uid;
    c.index = -1;
    c.plugin = e.plugin;
    c.group_flags_before = group_before;
    c.effect_flags_before = flags_before;
    pushChange(std::move(c));
}

void UndoHistory::setWorkArea(Comp& comp, double start, double duration) {
    UndoChange c;
    c.index = -1;
    // A nonzero item ID is what marks the change as a work area change in endUndoGroup and
    // applyUndo.
    c.work_comp_item = comp.item ? comp.item->id : 0;
    c.work_before[0] = comp.work_start;
    c.work_before[1] = comp.work_duration;
    // Sets the comp and the "after" value together, so nothing is left to capture at the end of
    // the group.
    c.work_after[0] = comp.work_start = start;
    c.work_after[1] = comp.work_duration = duration;
    host_.project().dirty = true;
    pushChange(std::move(c));
}

void UndoHistory::recordAdded(EffectInstance& e) {
    if (!open_group_)
        return;
    // Inside an undo group a new instance is one of the group's changes.
    open_group_->changes.push_back(presenceChange(e, UndoChange::kAdded));
    forgetHeld(e.uid);
}

// Needs the instance still in its layer's list, as its position is read from there. Layer and comp
// are kept by ID because pointers to them need not survive being removed and put back.
UndoChange UndoHistory::presenceChange(EffectInstance& e, UndoChange::Presence presence) {
    Layer& layer = *e.layer;
    UndoChange c;
    c.instance_uid = e.uid;
    c.index = -1;
    c.plugin = e.plugin;
    c.presence = presence;
    c.layer_id = layer.id;
    c.effect_comp_item = layer.comp && layer.comp->item ? layer.comp->item->id : 0;
    auto& v = layer.effects;
    c.effect_position =
        size_t(std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &e; }) - v.begin());
    return c;
}

void UndoHistory::recordPart(std::shared_ptr<PartSnapshot> part) {
    if (!open_group_)
        return;
    UndoChange c;
    c.index = -1;
    // As an added part it is taken out by undo, when movePart finds it through the IDs in the
    // snapshot and takes ownership of it.
    c.presence = UndoChange::kAdded;
    c.part = std::move(part);
    open_group_->changes.push_back(std::move(c));
}

PF_Err UndoHistory::deleteLayer(Layer& layer) {
    if (!layer.comp || !layer.comp->item)
        return PF_Err_BAD_CALLBACK_PARAM;
    // An effect with a call running on this thread must not be taken out beneath that call, so the
    // whole deletion is refused before anything changes.
    for (auto& e : layer.effects)
        if (CommandDispatch::runningOnThisThread(e.get()))
            return PF_Err_BAD_CALLBACK_PARAM;
    auto part = std::make_shared<PartSnapshot>();
    part->kind = PartSnapshot::kLayer;
    part->comp_item = layer.comp->item->id;
    part->layer_id = layer.id;
    movePart(*part, false);
    // Still null when movePart did not find the layer in its comp.
    if (!part->layer)
        return PF_Err_BAD_CALLBACK_PARAM;
    if (open_group_) {
        UndoChange c;
        c.index = -1;
        c.presence = UndoChange::kDeleted;
        c.part = std::move(part);
        open_group_->changes.push_back(std::move(c));
        return PF_Err_NONE;
    }
    // With no open group the deletion cannot be undone: the snapshots are released here, and the
    // layer itself goes when part leaves scope.
    for (auto& h : part->effects)
        host_.lifecycle().disposeSnapshot(h.snapshot);
    return PF_Err_NONE;
}

// Needs an open group, and e must not be used after the call. The change is recorded even when
// taking the instance out reports an error.
PF_Err UndoHistory::recordDeleted(EffectInstance& e) {
    // Changes of the group to the instance's streams keep their "after" as it is now.
    for (auto& c : open_group_->changes)
        if (c.instance_uid == e.uid && c.index >= 0 && c.presence == UndoChange::kNoPresence)
            captureAfter(c, e);
    const uint64_t uid = e.uid; // `e` is gone once taken out
    // Built before the instance is taken out, since it reads the layer and the position in its
    // list.
    UndoChange c = presenceChange(e, UndoChange::kDeleted);
    c.snapshot = std::make_shared<EffectSnapshot>();
    PF_Err err = host_.lifecycle().takeOutInstance(e, *c.snapshot);
    open_group_->changes.push_back(std::move(c));
    forgetHeld(uid);
    return err;
}

void UndoHistory::disposeGroup(UndoGroup& g) {
    for (auto& c : g.changes) {
        if (c.snapshot)
            host_.lifecycle().disposeSnapshot(*c.snapshot);
        if (c.part) {
            // A held part has no live effects: they were taken out into its snapshots.
            for (auto& h : c.part->effects)
                host_.lifecycle().disposeSnapshot(h.snapshot);
            c.part->effects.clear();
            c.part->item.reset();
            c.part->layer.reset();
            c.part->mask.reset();
        }
        // The plugin is kept in the change because the instance may be gone by now; looking it up
        // is only the fallback.
        Plugin* p = c.plugin;
        if (!p) {
            EffectInstance* e = host_.model().findInstance(c.instance_uid);
            p = e ? e->plugin : nullptr;
        }
        if (!p || c.index < 0)
            continue;
        for (Stream* s : {&c.before, &c.after}) {
            // Only arbitrary data is released through the plugin. The value and each keyframe hold
            // a handle of their own, nulled after disposal so that it is not released twice.
            if (s->type != AEGP_StreamType_ARB)
                continue;
            host_.dispatch().arbDispose(*p, c.index, s->value.arb);
            s->value.arb = nullptr;
            for (auto& k : s->keys) {
                host_.dispatch().arbDispose(*p, c.index, k.value.arb);
                k.value.arb = nullptr;
            }
        }
    }
}

// An index outside the instance's streams leaves the change's "after" untouched.
void UndoHistory::captureAfter(UndoChange& c, EffectInstance& e) {
    if (c.index < 0 || size_t(c.index) >= e.streams.size())
        return;
    c.after.type = e.streams[size_t(c.index)].type;
    host_.lifecycle().copyStreamInto(e, c.index, e.streams[size_t(c.index)], c.after);
}

void UndoHistory::applyUndo(UndoGroup& g, bool undo) {
    std::set<uint64_t> touched;
    for (auto& c : g.changes)
        touched.insert(c.instance_uid);
    // Flat data from before the undo is stored in the group, because a later redo sets the
    // instances up again from it. It has to be taken before any change is applied.
    if (undo)
        for (uint64_t uid : touched)
            if (EffectInstance* e = host_.model().findInstance(uid))
                host_.dispatch().flatSequenceData(*e, &g.flat_at_undo[uid]);
    std::set<uint64_t> put_back;
    auto layerOf = [&](const UndoChange& c) -> Layer* {
        for (auto& item : host_.project().items)
            if (item->id == c.effect_comp_item && item->comp)
                for (auto& l : item->comp->layers)
                    if (l->id == c.layer_id)
                        return l.get();
        return nullptr;
    };
    auto apply = [&](UndoChange& c) {
        // Deleted with undo, or added with redo, puts the part in; the other two pairs take it
        // out.
        if (c.part) {
            // Made: present after redo; deleted: present after undo.
            movePart(*c.part, (c.presence == UndoChange::kDeleted) == undo);
            return;
        }
        if (c.presence != UndoChange::kNoPresence) {
            // Added: present after redo; deleted: present after undo.
            const bool present = (c.presence == UndoChange::kAdded) != undo;
            EffectInstance* e = host_.model().findInstance(c.instance_uid);
            // Skipped when the instance already exists or its snapshot holds nothing, so an
            // instance is not put in twice.
            if (present && !e && c.snapshot && c.snapshot->holds) {
                if (Layer* l = layerOf(c)) {
                    host_.lifecycle().putBackInstance(*l, c.effect_position, *c.snapshot);
                    put_back.insert(c.instance_uid);
                }
            } else if (!present && e) {
                auto& v = e->layer->effects;
                // The position is read again because the list may have changed since the change
                // was recorded, and putting the instance back uses it.
                c.effect_position = size_t(
                    std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == e; }) - v.begin());
                if (!c.snapshot)
                    c.snapshot = std::make_shared<EffectSnapshot>();
                host_.lifecycle().takeOutInstance(*e, *c.snapshot);
            }
            return;
        }
        if (c.work_comp_item) {
            for (auto& item : host_.project().items)
                if (item->id == c.work_comp_item && item->comp) {
                    item->comp->work_start = undo ? c.work_before[0] : c.work_after[0];
                    item->comp->work_duration = undo ? c.work_before[1] : c.work_after[1];
                }
            return;
        }
        EffectInstance* e = host_.model().findInstance(c.instance_uid);
        if (!e)
            return;
        if (c.index >= 0) {
            // Copies instead of moving, so the change keeps both sides for later undos and redos.
            host_.lifecycle().copyStreamInto(*e, c.index, undo ? c.before : c.after,
                                             e->streams[size_t(c.index)]);
            host_.model().touchStream(*e, c.index);
        } else {
            e->group_dyn_flags = undo ? c.group_flags_before : c.group_flags_after;
            e->flags = undo ? c.effect_flags_before : c.effect_flags_after;
            host_.model().bumpCacheGeneration(e->uid);
        }
    };
    // Undo runs backwards so each change meets the state it was made in. If a stream was edited
    // and its layer then deleted, the layer must return before the old stream value can be
    // written.
    if (undo)
        for (auto it = g.changes.rbegin(); it != g.changes.rend(); ++it)
            apply(*it);
    else
        for (auto& c : g.changes)
            apply(c);
    // Our rule: every touched instance gets SEQUENCE_RESETUP with the flat data of the other side.
    for (uint64_t uid : touched) {
        EffectInstance* e = host_.model().findInstance(uid);
        if (put_back.count(uid))
            continue; // set up again from its own snapshot
        // Undo uses the flat data from when the group first touched the instance, redo the data
        // saved just before the undo.
        auto& flats = undo ? g.flat_at_open : g.flat_at_undo;
        if (!e || !flats.count(uid) || flats[uid].empty())
            continue;
        if (PF_Handle h = host_.handleFromBytes(flats[uid]))
            host_.dispatch().cmdSequenceResetup(*e, h);
    }
}

// Puts a part into the project or takes it out, with the snapshot owning it while it is out. The
// comp is looked up by item ID each time, and a layer or mask whose comp is missing is left alone.
void UndoHistory::movePart(PartSnapshot& p, bool present) {
    Project& project = host_.project();
    Item* comp_item = nullptr;
    auto item_it = std::find_if(project.items.begin(), project.items.end(),
                                [&](const auto& i) { return i->id == p.comp_item && i->comp; });
    if (item_it != project.items.end())
        comp_item = item_it->get();
    auto layerIn = [](Comp& c, A_long id) -> Layer* {
        for (auto& l : c.layers)
            if (l->id == id)
                return l.get();
        return nullptr;
    };
    if (present) {
        if (p.kind == PartSnapshot::kComp && p.item) {
            if (comp_item)
                return; // an item with its ID is back already
            // Taken before p.item is moved into the list; the comp belongs to the item and stays
            // where it is in memory.
            Comp& c = *p.item->comp;
            // The position is clamped because the list may have shrunk: position 5 in a list of 3
            // items inserts at the end.
            project.items.insert(project.items.begin() +
                                     std::ptrdiff_t(std::min(p.position, project.items.size())),
                                 std::move(p.item));
            // The effects were stored in ascending position, so inserting them in this order gives
            // each its old place.
            for (auto& h : p.effects)
                if (Layer* l = layerIn(c, h.layer_id))
                    host_.lifecycle().putBackInstance(*l, h.position, h.snapshot);
        } else if (p.kind == PartSnapshot::kLayer && p.layer && comp_item) {
            Comp& c = *comp_item->comp;
            Layer* l = p.layer.get();
            // Ties the layer to the comp just looked up by ID instead of the pointer it left with.
            l->comp = &c;
            c.layers.insert(c.layers.begin() + std::ptrdiff_t(std::min(p.position, c.layers.size())),
                            std::move(p.layer));
            for (auto& h : p.effects)
                host_.lifecycle().putBackInstance(*l, h.position, h.snapshot);
            host_.model().layersChanged(c);
        } else if (p.kind == PartSnapshot::kMask && p.mask && comp_item) {
            if (Layer* l = layerIn(*comp_item->comp, p.layer_id))
                l->masks.insert(l->masks.begin() + std::ptrdiff_t(std::min(p.position, l->masks.size())),
                                std::move(p.mask));
        }
        // holdEffects appends to this list, so entries left here would be doubled the next time
        // the part is taken out.
        p.effects.clear();
        project.dirty = true;
        return;
    }
    if (!comp_item)
        return;
    Comp& c = *comp_item->comp;
    // Effects still on what leaves (made outside the group) go with it as snapshots.
    auto holdEffects = [&](Layer& l) {
        // Takes the front effect each time and relies on takeOutInstance removing it from the
        // list. pos counts original places, so A, B, C are stored as 0, 1, 2.
        for (size_t pos = 0; !l.effects.empty(); ++pos) {
            p.effects.emplace_back();
            p.effects.back().layer_id = l.id;
            p.effects.back().position = pos;
            host_.lifecycle().takeOutInstance(*l.effects.front(), p.effects.back().snapshot);
        }
    };
    if (p.kind == PartSnapshot::kComp) {
        for (auto& l : c.layers)
            holdEffects(*l);
        // The active pointer must not go on naming an item that is no longer in the project.
        if (project.active == comp_item)
            project.active = nullptr;
        // Position first, then the move, then the erase, which removes only the emptied slot and
        // invalidates the iterator.
        p.position = size_t(item_it - project.items.begin());
        p.item = std::move(*item_it);
        project.items.erase(item_it);
    } else if (p.kind == PartSnapshot::kLayer) {
        auto it = std::find_if(c.layers.begin(), c.layers.end(),
                               [&](const auto& l) { return l->id == p.layer_id; });
        if (it == c.layers.end())
            return;
        // Done while the layer is still in its comp, before any pointer to it is dropped.
        holdEffects(**it);
        // Parents are plain pointers, so the remaining layers must let go of the one that leaves.
        for (auto& l : c.layers)
            if (l->parent == it->get())
                l->parent = nullptr;
        // The selection lets go of the layer and its masks and effects.
        const auto leaving = reinterpret_cast<AEGP_LayerH>(it->get());
        auto& sel = c.selection;
        sel.erase(std::remove_if(sel.begin(), sel.end(),
                                 [&](const AEGP_CollectionItemV2& i) {
                                     return (i.type == AEGP_CollectionItemType_LAYER ||
                                             i.type == AEGP_CollectionItemType_MASK ||
                                             i.type == AEGP_CollectionItemType_EFFECT) &&
                                            i.u.layer.layerH == leaving;
                                 }),
                  sel.end());
        p.position = size_t(it - c.layers.begin());
        p.layer = std::move(*it);
        c.layers.erase(it);
        // Called after the erase, so the model sees the list without the layer.
        host_.model().layersChanged(c);
    } else {
        // Masks are found through their layer; if either is gone, nothing changes and the project
        // is not marked dirty.
        Layer* l = layerIn(c, p.layer_id);
        if (!l)
            return;
        auto it =
            std::find_if(l->masks.begin(), l->masks.end(), [&](const auto& m) { return m->id == p.mask_id; });
        if (it == l->masks.end())
            return;
        p.position = size_t(it - l->masks.begin());
        p.mask = std::move(*it);
        l->masks.erase(it);
    }
    project.dirty = true;
}

} // namespace host
