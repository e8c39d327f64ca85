// The project model: the project's items, compositions, layers and masks, the live effect instances
// with their UIDs, stream revisions and cache generations, and the project file.
#pragma once

#include "host/src/model.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace host {

class Host;

// The project's path as a host reports it: absolute and without "." or ".." segments, so that
// effects resolve their relative paths against its folder wherever the process runs.
std::string absoluteProjectPath(const std::string& path);

class ProjectModel {
public:
    // An empty project: the root folder only.
    explicit ProjectModel(Host& host);
    ProjectModel(const ProjectModel&) = delete;
    ProjectModel& operator=(const ProjectModel&) = delete;

    Project& project() { return project_; }

    // ---- Building ----
    Item* newComp(const std::string& name, A_long w, A_long h, double fps, double duration);
    Comp* firstComp();
    Layer* addSolid(Comp& comp, const std::string& name, const std::array<double, 4>& argb, A_long w,
                    A_long h);
    // Footage from a PNG or JPEG file; null with error on failure.
    Layer* addFootageLayer(Comp& comp, const std::string& path, std::string* error);
    // A layer showing a composition item on top of `comp`, named after it, as long as it: null, with
    // `error` saying why, when the item is no composition or holds `comp` (at any depth).
    Layer* addCompLayer(Comp& comp, Item& source, std::string* error);
    // The same without the checks, for a source already known to be a composition that does not
    // hold `comp` (a project file checked as a whole).
    Layer* placeCompLayer(Comp& comp, Item& source);
    // A new layer on top; a change of the open undo group, if one is open.
    Layer* addLayer(Comp& comp, AEGP_ObjectType type, const std::string& name);
    // A new mask last on the layer, named "Mask <n>".
    Mask* addMask(Layer& layer);
    // A copy of a comp as a new item in the same folder (see Host::duplicateComp).
    PF_Err duplicateComp(Comp& src, Comp** out);
    // "<name> 2", or the name's trailing number raised by one, then raised until no item has it.
    std::string duplicateName(const std::string& name) const;
    // SEQUENCE_SETDOWN of every instance, undo given up, project emptied.
    void closeProject();

    // ---- Project file ----
    PF_Err save(const std::string& path, std::string* error);
    // Saves as save() does, but reads the file back before it is renamed into place: the written
    // file is opened (the open project is then the one read back), and one that does not open is
    // removed, leaving `path` as it was and the project closed. For commands that end once the
    // project is written.
    PF_Err saveReadBack(const std::string& path, std::string* error);
    PF_Err open(const std::string& path, std::string* error, bool render_only = false);

    // ---- Live instances ----
    uint64_t newUid() { return next_uid_++; }
    void addLive(const EffectInstance* e) {
        live_instances_.insert(e);
        live_cells_[&e->ref] = e;
    }
    void removeLive(const EffectInstance* e) {
        live_instances_.erase(e);
        live_cells_.erase(&e->ref);
    }
    EffectInstance* findInstance(uint64_t uid);
    bool isLiveInstance(const EffectInstance* e) const { return live_instances_.count(e) > 0; }
    // The live instance whose reference cell this is, or null; one look-up, not a walk over the
    // instances (effects ask this on every call between them).
    EffectInstance* instanceOfCell(const EffectRefCell* cell) const;

    // ---- Revisions and cache generations ----
    uint64_t nextRevision() { return ++revision_; }
    // A new revision of the stream, a new cache generation of the instance, the project dirty.
    void touchStream(EffectInstance& e, int index);
    PF_State paramState(EffectInstance& e, int index);
    // A layer of `comp` moved, was renamed, switched its video or came or went. The host keeps no
    // expression engine, so every enabled expression on an effect of the composition is taken to read
    // its layers: the stream gets a new revision and its instance a new cache generation, which makes
    // the host render the effect again.
    void layersChanged(const Comp& comp);
    uint64_t cacheGeneration(const EffectInstance& e) { return cache_generation_[e.uid]; }
    void bumpCacheGeneration(uint64_t uid) { cache_generation_[uid]++; }
    void dropCacheGeneration(uint64_t uid) { cache_generation_.erase(uid); }

private:
    // The project as the file's text.
    PF_Err projectText(std::string& text, std::string* error);

    Host& host_;
    Project project_;
    std::set<const EffectInstance*> live_instances_;
    std::unordered_map<const EffectRefCell*, const EffectInstance*> live_cells_; // by reference cell
    uint64_t next_uid_ = 1;
    uint64_t revision_ = 0;
    std::map<uint64_t, uint64_t> cache_generation_;
};

} // namespace host
