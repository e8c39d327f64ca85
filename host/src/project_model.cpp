// The project model: building comps, layers and masks, duplicating a comp, closing the project, and
// the live instances with their revisions and cache generations.
#include "host/src/project_model.h"

#include "host/src/host.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace host {

// The root folder has to be the first item, because closeProject() empties the project by keeping
// the item at index 0 and dropping the rest.
ProjectModel::ProjectModel(Host& host) : host_(host) {
    auto root = std::make_unique<Item>();
    root->id = project_.next_item_id++;
    root->type = AEGP_ItemType_FOLDER;
    root->name = "Root";
    project_.items.push_back(std::move(root));
}

// The error_code overload keeps a failed look-up of the working directory from throwing; the path
// then comes back as it was given. The clean-up is on the text alone: "/a/./b/../c" becomes "/a/c"
// without a look at the disk, so symbolic links stay unresolved.
std::string absoluteProjectPath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// ---- Building ----
Item* ProjectModel::newComp(const std::string& name, A_long w, A_long h, double fps, double duration) {
    auto item = std::make_unique<Item>();
    item->id = project_.next_item_id++;
    item->type = AEGP_ItemType_COMP;
    item->name = name;
    item->parent = project_.root();
    item->width = w;
    item->height = h;
    item->duration = duration;
    item->comp = std::make_unique<Comp>();
    item->comp->item = item.get();
    item->comp->fps = fps;
    item->comp->work_duration = duration;
    // Items are held by unique_ptr, so this raw pointer stays valid when the items vector grows;
    // it would dangle only once the item itself is removed.
    Item* raw = item.get();
    project_.items.push_back(std::move(item));
    // Only a comp made while none is active becomes the active one; later comps leave the choice
    // alone.
    if (!project_.active)
        project_.active = raw;
    return raw;
}

// The active comp wins; without one, the earliest comp in item order is taken. Null when the
// project holds no comp.
Comp* ProjectModel::firstComp() {
    if (project_.active && project_.active->comp)
        return project_.active->comp.get();
    for (auto& i : project_.items)
        if (i->comp)
            return i->comp.get();
    return nullptr;
}

Layer* ProjectModel::addLayer(Comp& comp, AEGP_ObjectType type, const std::string& name) {
    auto l = makeLayer(comp, type, name);
    Layer* raw = l.get();
    // Index 0 is the top of the stack. The renderer walks this vector backwards to composite
    // bottom to top, so inserting anywhere else would change what covers what.
    comp.layers.insert(comp.layers.begin(), std::move(l));
    project_.dirty = true;
    // The undo part names the comp and layer by ID and holds no pointers. Outside an open group
    // nothing is recorded, and the same goes for a comp without an item, which has no ID to name
    // it by.
    if (host_.history().groupOpen() && comp.item) {
        auto part = std::make_shared<PartSnapshot>();
        part->kind = PartSnapshot::kLayer;
        part->comp_item = comp.item->id;
        part->layer_id = raw->id;
        host_.history().recordPart(std::move(part));
    }
    return raw;
}

Mask* ProjectModel::addMask(Layer& layer) {
    auto m = std::make_unique<Mask>();
    m->id = layer.next_mask_id++;
    // The name counts the masks present now, while the ID comes from the layer's own counter. With
    // three masks on the layer the new one is "Mask 4", whatever its ID is.
    m->name = "Mask " + std::to_string(layer.masks.size() + 1);
    Mask* raw = m.get();
    layer.masks.push_back(std::move(m));
    project_.dirty = true;
    if (host_.history().groupOpen() && layer.comp && layer.comp->item) {
        auto part = std::make_shared<PartSnapshot>();
        part->kind = PartSnapshot::kMask;
        part->comp_item = layer.comp->item->id;
        part->layer_id = layer.id;
        part->mask_id = raw->id;
        host_.history().recordPart(std::move(part));
    }
    return raw;
}

Layer* ProjectModel::addSolid(Comp& comp, const std::string& name, const std::array<double, 4>& argb,
                              A_long w, A_long h) {
    auto item = std::make_unique<Item>();
    item->id = project_.next_item_id++;
    item->type = AEGP_ItemType_FOOTAGE;
    item->name = name;
    item->parent = project_.root();
    item->width = w;
    item->height = h;
    item->duration = comp.item ? comp.item->duration : 0;
    item->footage = std::make_unique<Footage>();
    item->footage->signature = AEGP_FOOTAGE_SIGNATURE_SOLID;
    item->footage->colour = argb;
    Item* src = item.get();
    project_.items.push_back(std::move(item));
    // The layer is made without a source, which is set on the next line; the item is already in
    // the project by then, so the source pointer refers to something the project owns.
    Layer* l = addLayer(comp, AEGP_ObjectType_AV, name);
    l->source = src;
    // A solid's anchor sits at its own centre.
    l->stream(AEGP_LayerStream_ANCHORPOINT)->value.v = {w / 2.0, h / 2.0, 0, 0};
    return l;
}

Layer* ProjectModel::addFootageLayer(Comp& comp, const std::string& path, std::string* error) {
    auto fp = std::make_unique<Footage>();
    fp->signature = AEGP_FOOTAGE_SIGNATURE_FILE;
    fp->path = path;
    // Decoding comes before any change to the project, so a file that fails to decode leaves no
    // item, no used item ID and no layer behind.
    if (!decodeImageFile(path, *fp, error, host_.options().footage))
        return nullptr;
    auto item = std::make_unique<Item>();
    item->id = project_.next_item_id++;
    item->type = AEGP_ItemType_FOOTAGE;
    size_t slash = path.find_last_of('/');
    // The item takes the part after the last slash: "shots/a.png" gives "a.png". A path without a
    // slash is used whole.
    item->name = slash == std::string::npos ? path : path.substr(slash + 1);
    item->parent = project_.root();
    // The decoded size has to be read here, before fp is moved into the item below.
    item->width = fp->width;
    item->height = fp->height;
    item->duration = comp.item ? comp.item->duration : 0;
    item->footage = std::move(fp);
    Item* src = item.get();
    project_.items.push_back(std::move(item));
    Layer* l = addLayer(comp, AEGP_ObjectType_AV, src->name);
    l->source = src;
    l->stream(AEGP_LayerStream_ANCHORPOINT)->value.v = {src->width / 2.0, src->height / 2.0, 0, 0};
    return l;
}

Layer* ProjectModel::addCompLayer(Comp& comp, Item& source, std::string* error) {
    if (!source.comp) {
        if (error)
            *error = "\"" + source.name + "\" is no composition";
        return nullptr;
    }
    // A cycle is refused here, when the layer is added. The renderer would otherwise meet it only
    // while drawing, and refuse the whole frame.
    if (nestsComp(*source.comp, comp)) {
        if (error)
            *error = "\"" + source.name + "\" would contain itself";
        return nullptr;
    }
    return placeCompLayer(comp, source);
}

Layer* ProjectModel::placeCompLayer(Comp& comp, Item& source) {
    Layer* l = addLayer(comp, AEGP_ObjectType_AV, source.name);
    l->source = &source;
    // The renderer shows a layer only from its in point until in point plus duration, so this
    // length decides when the nested comp disappears.
    l->duration = source.duration;
    l->stream(AEGP_LayerStream_ANCHORPOINT)->value.v = {source.width / 2.0, source.height / 2.0, 0, 0};
    return l;
}

// Splits off the trailing digits, then counts up until no item of the project, of whatever type,
// has the name. "Shot 09" splits into base "Shot " and width 2 and starts at 10; "Comp" has no
// digits, so it starts at "Comp 2".
std::string ProjectModel::duplicateName(const std::string& name) const {
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    const size_t width = name.size() - digits;
    std::string base = name + " ";
    unsigned long long n = 2;
    // Eighteen digits are at most 10^18 - 1, which fits 64 bits even after adding one, so
    // std::stoull cannot throw out_of_range here.
    if (width > 0 && width <= 18) {
        base = name.substr(0, digits);
        n = std::stoull(name.substr(digits)) + 1;
    }
    auto taken = [&](const std::string& candidate) {
        return std::any_of(project_.items.begin(), project_.items.end(),
                           [&](const auto& i) { return i->name == candidate; });
    };
    for (;; ++n) {
        // A number keeps its leading zeros ("Shot 09" gives "Shot 10", "Shot 009" gives "Shot 010").
        std::string number = std::to_string(n);
        if (number.size() < width)
            number.insert(0, width - number.size(), '0');
        if (!taken(base + number))
            return base + number;
    }
}

// The copy is built outside the project and joins the item list only once all its effects are
// copied. Until then the local unique_ptr owns it, so an early return destroys the comp with its
// layers and leaves the project's items as they were.
PF_Err ProjectModel::duplicateComp(Comp& src, Comp** out) {
    if (out)
        *out = nullptr;
    if (!src.item)
        return PF_Err_BAD_CALLBACK_PARAM;
    const Item& si = *src.item;
    auto item = std::make_unique<Item>();
    item->id = project_.next_item_id++;
    item->type = AEGP_ItemType_COMP;
    item->name = duplicateName(si.name);
    item->parent = si.parent;
    item->width = si.width;
    item->height = si.height;
    item->duration = si.duration;
    item->comp = std::make_unique<Comp>();
    Comp& c = *item->comp;
    c.item = item.get();
    c.fps = src.fps;
    c.current_time = src.current_time;
    c.work_start = src.work_start;
    c.work_duration = src.work_duration;
    c.pixel_aspect = src.pixel_aspect;
    // The copied layers keep their IDs, so the counter has to come along; starting afresh, a layer
    // added to the copy later could get an ID already in use there.
    c.next_layer_id = src.next_layer_id;
    c.bg = src.bg;
    // Layers keep their IDs, so parents and layer parameters name the copies.
    for (auto& l : src.layers)
        c.layers.push_back(copyLayer(*l, c));
    // A second pass, because a parent may come later in the list than its child. Copies stand at
    // the same index as their originals, so layer i is matched by position and its parent by ID,
    // which makes the pointer lead into the new comp rather than back to the source.
    for (size_t i = 0; i < src.layers.size(); ++i)
        if (Layer* parent = src.layers[i]->parent)
            for (auto& l : c.layers)
                if (l->id == parent->id)
                    c.layers[i]->parent = l.get();
    std::vector<EffectInstance*> made;
    PF_Err err = PF_Err_NONE;
    // Effects are copied after the parents are linked, each appended at the end of its new layer
    // to keep the order. The error test in the outer loop matters: the break below leaves only the
    // inner one.
    for (size_t i = 0; i < src.layers.size() && !err; ++i)
        for (auto& e : src.layers[i]->effects) {
            EffectInstance* copy = nullptr;
            err = host_.lifecycle().copyEffectOnto(*e, *c.layers[i], c.layers[i]->effects.size(), &copy);
            if (err)
                break;
            made.push_back(copy);
        }
    if (err) {
        // No copy is left: the effects copied so far are set down and given back.
        for (EffectInstance* e : made) {
            host_.dispatch().cmdSequenceSetdown(*e);
            host_.lifecycle().disposeStreams(*e);
            // The live tables hold raw pointers and the instance dies with the local item on
            // return, so it has to be taken out of them before that.
            removeLive(e);
            cache_generation_.erase(e->uid);
        }
        return err;
    }
    Comp* raw = &c;
    project_.items.push_back(std::move(item));
    project_.dirty = true;
    // One undoable change: the comp first, so undo takes its effects out before the comp.
    const bool own = !host_.history().groupOpen();
    if (own)
        host_.history().startUndoGroup("Duplicate Composition");
    auto part = std::make_shared<PartSnapshot>();
    part->kind = PartSnapshot::kComp;
    part->comp_item = raw->item->id;
    host_.history().recordPart(std::move(part));
    for (EffectInstance* e : made)
        host_.history().recordAdded(*e);
    if (own)
        host_.history().endUndoGroup();
    if (out)
        *out = raw;
    return PF_Err_NONE;
}

void ProjectModel::closeProject() {
    // The history goes first, so no undo step remains that names the items removed below.
    host_.history().clear();
    for (auto& item : project_.items)
        if (item->comp)
            for (auto& l : item->comp->layers)
                for (auto& e : l->effects) {
                    // Each instance is set down while it is still listed as live and its streams
                    // exist; only then are the streams disposed of and the instance unlisted. The
                    // objects themselves are destroyed by the resize further down.
                    host_.dispatch().cmdSequenceSetdown(*e);
                    host_.lifecycle().disposeStreams(*e);
                    removeLive(e.get());
                }
    // Keeps just the root folder. The item, instance and revision counters are not reset here, so
    // IDs given out after closing do not repeat earlier ones.
    project_.items.resize(project_.items.empty() ? 0 : 1);
    project_.active = nullptr;
    project_.path.clear();
    project_.dirty = false;
    cache_generation_.clear();
}

// ---- Live instances ----
EffectInstance* ProjectModel::findInstance(uint64_t uid) {
    // A walk over the live instances, since they are not indexed by UID; null when none has it.
    for (const EffectInstance* e : live_instances_)
        if (e->uid == uid)
            return const_cast<EffectInstance*>(e);
    return nullptr;
}

EffectInstance* ProjectModel::instanceOfCell(const EffectRefCell* cell) const {
    // A PF_ProgPtr is only ever one of our cells; check before reading it.
    const auto it = live_cells_.find(cell);
    return it != live_cells_.end() ? const_cast<EffectInstance*>(it->second) : nullptr;
}

// ---- Revisions ----
void ProjectModel::touchStream(EffectInstance& e, int index) {
    // An index outside the streams gives no stream a new revision, yet the instance still gets a
    // new cache generation and the project is marked dirty.
    if (index >= 0 && size_t(index) < e.streams.size())
        e.streams[size_t(index)].revision = ++revision_;
    cache_generation_[e.uid]++;
    project_.dirty = true;
}

void ProjectModel::layersChanged(const Comp& comp) {
    for (const auto& layer : comp.layers)
        for (const auto& effect : layer->effects)
            for (size_t i = 0; i < effect->streams.size(); ++i) {
                const Stream& s = effect->streams[i];
                // An expression that is switched off, or on but empty, cannot depend on the
                // layers, so its stream keeps its revision. An instance with two enabled
                // expressions moves on two cache generations.
                if (s.expression_on && !s.expression.empty())
                    touchStream(*effect, int(i));
            }
}

// A negative index covers the streams together through their highest revision. Revisions come from
// one rising counter, so touching a covered stream always raises that maximum. Layer parameters
// are skipped for PF_ParamIndex_CHECK_ALL_EXCEPT_LAYER_PARAMS only, and an index past the last
// stream reports revision 0.
PF_State ProjectModel::paramState(EffectInstance& e, int index) {
    PF_State st{};
    uint64_t rev = 0;
    if (index >= 0) {
        if (size_t(index) < e.streams.size())
            rev = e.streams[size_t(index)].revision;
    } else {
        for (size_t i = 0; i < e.streams.size(); ++i)
            if (index != PF_ParamIndex_CHECK_ALL_EXCEPT_LAYER_PARAMS ||
                e.plugin->params[i].def.param_type != PF_Param_LAYER)
                rev = std::max(rev, e.streams[i].revision);
    }
    // The state carries instance, index and revision, so states of different instances or
    // parameters do not pass for each other. The 64-bit revision is split over two fields:
    // 0x100000005 is stored as 5 and 1.
    st.reserved[0] = A_long(e.uid & 0x7fffffff);
    st.reserved[1] = index;
    st.reserved[2] = A_long(rev & 0xffffffff);
    st.reserved[3] = A_long(rev >> 32);
    return st;
}

} // namespace host
