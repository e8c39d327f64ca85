// Undo and redo: the open group, the undo and redo stacks, and what each change restores.
#pragma once

#include "host/src/lifecycle.h"
#include "host/src/model.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host {

class Host;
struct Plugin;

// A composition, layer or mask made inside an undo group: where it sits and, while its making is
// undone, the object itself with the effects that were still on it (taken out into snapshots).
struct PartSnapshot {
    enum Kind { kComp, kLayer, kMask } kind = kComp;
    AEGP_ItemID comp_item = 0; // the new comp's item, or the comp holding the layer
    A_long layer_id = 0;       // kLayer, kMask
    A_long mask_id = 0;        // kMask
    size_t position = 0;       // among the project's items, the comp's layers or the layer's masks
    std::unique_ptr<Item> item;
    std::unique_ptr<Layer> layer;
    std::unique_ptr<Mask> mask;
    struct HeldEffect {
        A_long layer_id = 0;
        size_t position = 0;
        EffectSnapshot snapshot;
    };
    std::vector<HeldEffect> effects;
};

struct UndoChange {
    uint64_t instance_uid = 0; // 0 = a layer stream
    A_long layer_id = 0;
    A_long index = 0;     // parameter index, or layer stream selector; -1 = the effect group
    Stream before, after; // arbitrary handles are host copies owned by the change
    A_long group_flags_before = 0, group_flags_after = 0;
    A_long effect_flags_before = 0, effect_flags_after = 0;
    // A comp's work area (no instance): the comp's item ID and {start, duration} in seconds.
    AEGP_ItemID work_comp_item = 0;
    double work_before[2] = {0, 0}, work_after[2] = {0, 0};
    // The instance's plug-in, to give arbitrary copies back once the instance is gone.
    Plugin* plugin = nullptr;
    // An effect added or deleted: its comp (item ID), layer (layer_id) and position, and while it
    // is out of its layer the snapshot that brings it back.
    enum Presence { kNoPresence, kAdded, kDeleted } presence = kNoPresence;
    AEGP_ItemID effect_comp_item = 0;
    size_t effect_position = 0;
    std::shared_ptr<EffectSnapshot> snapshot;
    // A comp, layer or mask made (presence kAdded) or deleted (kDeleted); no instance.
    std::shared_ptr<PartSnapshot> part;
};

struct UndoGroup {
    std::string name;
    std::vector<UndoChange> changes;
    std::map<uint64_t, std::vector<uint8_t>> flat_at_open; // instance uid -> flat sequence data
    std::map<uint64_t, std::vector<uint8_t>> flat_at_undo;
    // Streams {instance uid, index} whose "before" the group holds: one per stream, the first, until
    // the instance leaves or comes (a presence change); later changes only move the "after".
    std::set<std::pair<uint64_t, int>> held;
};

class UndoHistory {
public:
    explicit UndoHistory(Host& host);
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // A start while a group is open joins it; an end with no open group is harmless.
    void startUndoGroup(const std::string& name);
    void endUndoGroup();
    bool groupOpen() const { return open_group_.has_value(); }
    bool undo();
    bool redo();
    const std::vector<UndoGroup>& undoStack() const { return undo_; }
    // The open group and both stacks given up (their copies and snapshots given back).
    void clear();

    // Records a stream change into the open group (opening one of its own when none is open). A
    // stream the open group holds already is not recorded again: its first "before" stands.
    void recordChange(EffectInstance* e, Layer* layer, int index, const Stream& before);
    // Whether the open group already holds the stream's "before" (then a caller need not copy it).
    bool holdsBefore(const EffectInstance& e, int index) const;
    // Records a dynamic-flag or effect-flag change of an effect group.
    void recordGroupChange(EffectInstance& e, A_long group_before, A_long flags_before);
    // Sets a comp's work area (seconds) as one undoable change.
    void setWorkArea(Comp& comp, double start, double duration);
    // A new instance as a change of the open undo group, if one is open.
    void recordAdded(EffectInstance& e);
    // A comp, layer or mask made: a change of the open undo group, if one is open.
    void recordPart(std::shared_ptr<PartSnapshot> part);
    // Takes a layer out of its comp with the effects on it (each gets SEQUENCE_SETDOWN). Inside an
    // open group the deletion is a change of that group (undo puts the layer back with its ID, place
    // and effects); outside one it is final. A layer with an effect whose entry runs on this thread,
    // or of a comp without its item, is refused with PF_Err_BAD_CALLBACK_PARAM.
    PF_Err deleteLayer(Layer& layer);
    // A deletion inside the open group: the instance is taken out into the change's snapshot.
    PF_Err recordDeleted(EffectInstance& e);
    // Gives back the arbitrary copies and snapshots a group holds.
    void disposeGroup(UndoGroup& g);

private:
    void applyUndo(UndoGroup& g, bool undo);
    // The instance's coming or going at its place in its layer, as an undo change.
    UndoChange presenceChange(EffectInstance& e, UndoChange::Presence presence);
    // After the instance came or left in the open group, its streams' next changes are recorded anew.
    void forgetHeld(uint64_t uid);
    // A change of the open undo group; without one, an undo step of its own.
    void pushChange(UndoChange c);
    // The stream change's "after", taken now.
    void captureAfter(UndoChange& c, EffectInstance& e);
    // Takes a made part out of the project (present = false) or puts it back.
    void movePart(PartSnapshot& p, bool present);

    Host& host_;
    std::vector<UndoGroup> undo_, redo_;
    int undo_depth_ = 0;
    std::optional<UndoGroup> open_group_;
};

} // namespace host
