// host::Host: the compositing host the plug-ins run in. One object per process (the basic suite's
// function pointers carry no context, so the live host is reached through Host::current()). The host
// itself holds the options, memory, the suite table and the recordings that tests assert; the rest
// is split into parts it owns and delegates to:
//   registry()   PluginRegistry   the loaded plug-ins
//   dispatch()   CommandDispatch  entry calls, commands, arbitrary data, params[] at a time
//   model()      ProjectModel     the project, live instances, revisions, project file
//   lifecycle()  EffectLifecycle  apply, change, duplicate, delete; instance snapshots
//   history()    UndoHistory      undo groups, undo and redo
//   renderer()   Renderer         frame rendering on a render thread
//   companion()  Companion        the companion suite's shared lock and picture table
// The command-line host and the tests drive the typed methods below.
#pragma once

#include "host/include/AE_EffectSuites.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/Quorvale_Suite.h"
#include "host/include/SPBasic.h"
#include "host/src/command_dispatch.h"
#include "host/src/companion.h"
#include "host/src/host_lock.h"
#include "host/src/lifecycle.h"
#include "host/src/memory.h"
#include "host/src/model.h"
#include "host/src/plugin_registry.h"
#include "host/src/project_model.h"
#include "host/src/renderer.h"
#include "host/src/undo_history.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host {

// One recorded call: its name and its arguments as text.
struct CallRecord {
    std::string name;
    std::string args;
};

// What a footage file may declare before it is decoded.
struct FootageLimits {
    A_long max_side = kMaxCompSide;              // width and height, as for a composition
    uint64_t max_pixels = uint64_t(1) << 28;     // width x height: 1 GiB decoded as 8-bit ARGB
    uint64_t decoder_memory = uint64_t(1) << 31; // libjpeg's working memory (max_memory_to_use)
};

class Host {
public:
    struct Options {
        A_short api_major = PF_PLUG_IN_VERSION;
        A_short api_minor = PF_PLUG_IN_SUBVERS;
        std::string resource_folder; // fn 7 (ends in '/'); empty = <data>/resources/
        std::string presets_root;    // fn 8
        // Bytes of images renders may hold at once (Renderer::allocate); 0 = defaultMemoryBudget().
        size_t render_memory_budget = 0;
        // Whether suite and companion calls are kept in `calls` (for tests), and how many at most.
        bool record_calls = false;
        size_t max_calls = size_t(1) << 20;

        // The defaults with calls recorded (for tests that read Host::calls).
        static Options recordingCalls() {
            Options o;
            o.record_calls = true;
            return o;
        }
        FootageLimits footage;
    };

    Host();
    explicit Host(Options options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The live host, or null.
    static Host* current();

    // ---- Parts ----
    PluginRegistry& registry() { return registry_; }
    CommandDispatch& dispatch() { return dispatch_; }
    ProjectModel& model() { return model_; }
    EffectLifecycle& lifecycle() { return lifecycle_; }
    UndoHistory& history() { return history_; }
    Renderer& renderer() { return renderer_; }
    Companion& companion() { return companion_; }

    // ---- Plug-ins ----
    // Loads every <name>.plugin descriptor of a folder and its shared library. Returns the number
    // loaded; error lists what could not be loaded.
    int loadPlugins(const std::string& folder, std::string* error = nullptr) {
        HostLock::Scope lock;
        return registry_.loadPlugins(folder, error);
    }
    Plugin* findPlugin(const std::string& match_name) {
        HostLock::Scope lock;
        return registry_.findPlugin(match_name);
    }
    const std::vector<std::unique_ptr<Plugin>>& plugins() const { return registry_.plugins(); }
    // Global setup then params setup, once per plug-in.
    PF_Err ensureSetup(Plugin& p) {
        HostLock::Scope lock;
        return dispatch_.ensureSetup(p);
    }

    // ---- Project ----
    Project& project() { return model_.project(); }
    Item* newComp(const std::string& name, A_long w, A_long h, double fps, double duration) {
        HostLock::Scope lock;
        return model_.newComp(name, w, h, fps, duration);
    }
    Comp* firstComp() {
        HostLock::Scope lock;
        return model_.firstComp();
    }
    Layer* addSolid(Comp& comp, const std::string& name, const std::array<double, 4>& argb, A_long w,
                    A_long h) {
        HostLock::Scope lock;
        return model_.addSolid(comp, name, argb, w, h);
    }
    // Footage from a PNG or JPEG file; null with error on failure.
    Layer* addFootageLayer(Comp& comp, const std::string& path, std::string* error) {
        HostLock::Scope lock;
        return model_.addFootageLayer(comp, path, error);
    }
    // A layer showing another composition (see ProjectModel::addCompLayer); null with `error` when
    // the item is no composition or would contain `comp`.
    Layer* addCompLayer(Comp& comp, Item& source, std::string* error = nullptr) {
        HostLock::Scope lock;
        return model_.addCompLayer(comp, source, error);
    }
    Layer* addLayer(Comp& comp, AEGP_ObjectType type, const std::string& name) {
        HostLock::Scope lock;
        return model_.addLayer(comp, type, name);
    }
    // A new mask last on the layer, named "Mask <n>".
    Mask* addMask(Layer& layer) {
        HostLock::Scope lock;
        return model_.addMask(layer);
    }
    // A copy of a comp as a new item in the same folder, named as duplicateName gives: the comp's
    // settings, every layer with its streams, masks and switches, every effect duplicated as
    // duplicateEffect does. One undoable change (of the open group, or a group of its own). A
    // failure leaves no copy.
    PF_Err duplicateComp(Comp& src, Comp** out) {
        HostLock::Scope lock;
        return model_.duplicateComp(src, out);
    }
    // "<name> 2", or the name's trailing number raised by one, then raised until no item has it.
    std::string duplicateName(const std::string& name) const {
        HostLock::Scope lock;
        return model_.duplicateName(name);
    }
    EffectInstance* findInstance(uint64_t uid) {
        HostLock::Scope lock;
        return model_.findInstance(uid);
    }
    void closeProject() {
        HostLock::Scope lock;
        model_.closeProject();
    } // setdown of every instance, project emptied

    // ---- Effect lifecycle drivers ----
    // Global and params setup on first use, new instance with its streams, SEQUENCE_SETUP.
    PF_Err applyEffect(Layer& layer, Plugin& plugin, EffectInstance** out) {
        HostLock::Scope lock;
        return lifecycle_.applyEffect(layer, plugin, out);
    }
    // Inside an undo group: sets the value (static, or a keyframe at `time` when the stream has keys
    // or `keyframe` is set), USER_CHANGED_PARAM when supervised, UPDATE_PARAMS_UI when asked.
    PF_Err setParam(EffectInstance& e, int index, const Value& v, std::optional<double> keyframe_time = {}) {
        HostLock::Scope lock;
        return lifecycle_.setParam(e, index, v, keyframe_time);
    }
    PF_Err duplicateEffect(EffectInstance& e, EffectInstance** out) {
        HostLock::Scope lock;
        return lifecycle_.duplicateEffect(e, out);
    }
    PF_Err deleteEffect(EffectInstance& e) {
        HostLock::Scope lock;
        return lifecycle_.deleteEffect(e);
    }
    PF_Err save(const std::string& path, std::string* error) {
        HostLock::Scope lock;
        return model_.save(path, error);
    }
    PF_Err saveReadBack(const std::string& path, std::string* error) {
        HostLock::Scope lock;
        return model_.saveReadBack(path, error);
    }
    PF_Err open(const std::string& path, std::string* error, bool render_only = false) {
        HostLock::Scope lock;
        return model_.open(path, error, render_only);
    }
    // Renders a comp frame in the project depth: per layer, each active effect's smart pre-render
    // and smart render on a render thread, then the layers composited.
    // depth 0 = the project's depth.
    PF_Err renderFrame(Comp& comp, double time, Image& out, int depth = 0) {
        HostLock::Scope lock;
        return renderer_.renderFrame(comp, time, out, depth);
    }
    // One layer's source with its active effects, at its own size.
    PF_Err renderLayerFrame(Layer& layer, double time, Image& out, int depth = 0) {
        HostLock::Scope lock;
        return renderer_.renderLayerFrame(layer, time, out, depth);
    }
    bool undo() {
        HostLock::Scope lock;
        return history_.undo();
    }
    bool redo() {
        HostLock::Scope lock;
        return history_.redo();
    }
    // SEQUENCE_SETDOWN of every instance, GLOBAL_SETDOWN of every plug-in, dlclose. Idempotent.
    void exit();

    // Value of a stream at a layer time. Arbitrary data without keys, at a key or outside the keys
    // is the stream's or the key's own handle (*owned cleared). Between two keys the plug-in's
    // INTERPOLATE makes a new handle: *owned is set and the caller disposes it through the plug-in
    // (arbDispose). Without `owned` nobody could dispose one, so the left key's handle is given.
    Value streamValueAt(EffectInstance& e, int index, double layer_time, bool* owned = nullptr) {
        HostLock::Scope lock;
        return dispatch_.streamValueAt(e, index, layer_time, owned);
    }

    // ---- Commands: one typed method each ----
    PF_Err cmdAbout(Plugin& p, std::string* message) {
        HostLock::Scope lock;
        return dispatch_.cmdAbout(p, message);
    }
    PF_Err cmdGlobalSetup(Plugin& p) {
        HostLock::Scope lock;
        return dispatch_.cmdGlobalSetup(p);
    }
    PF_Err cmdGlobalSetdown(Plugin& p) {
        HostLock::Scope lock;
        return dispatch_.cmdGlobalSetdown(p);
    }
    PF_Err cmdParamsSetup(Plugin& p) {
        HostLock::Scope lock;
        return dispatch_.cmdParamsSetup(p);
    }
    PF_Err cmdSequenceSetup(EffectInstance& e) {
        HostLock::Scope lock;
        return dispatch_.cmdSequenceSetup(e);
    }
    // Hands `flat` (owned by the effect from now on) in in_data, the live handle in out_data.
    PF_Err cmdSequenceResetup(EffectInstance& e, PF_Handle flat) {
        HostLock::Scope lock;
        return dispatch_.cmdSequenceResetup(e, flat);
    }
    PF_Err cmdSequenceFlatten(EffectInstance& e, PF_Handle* flat) {
        HostLock::Scope lock;
        return dispatch_.cmdSequenceFlatten(e, flat);
    }
    PF_Err cmdSequenceSetdown(EffectInstance& e) {
        HostLock::Scope lock;
        return dispatch_.cmdSequenceSetdown(e);
    }
    PF_Err cmdGetFlattenedSequenceData(EffectInstance& e, PF_Handle* flat) {
        HostLock::Scope lock;
        return dispatch_.cmdGetFlattenedSequenceData(e, flat);
    }
    PF_Err cmdUserChangedParam(EffectInstance& e, int index) {
        HostLock::Scope lock;
        return dispatch_.cmdUserChangedParam(e, index);
    }
    PF_Err cmdUpdateParamsUI(EffectInstance& e) {
        HostLock::Scope lock;
        return dispatch_.cmdUpdateParamsUI(e);
    }
    PF_Err cmdEvent(EffectInstance& e, PF_EventExtra& event) {
        HostLock::Scope lock;
        return dispatch_.cmdEvent(e, event);
    }
    PF_Err cmdCompletelyGeneral(EffectInstance& e, void* extra) {
        HostLock::Scope lock;
        return dispatch_.cmdCompletelyGeneral(e, extra);
    }
    PF_Err cmdArbitrary(Plugin& p, int index, PF_ArbParamsExtra& extra) {
        HostLock::Scope lock;
        return dispatch_.cmdArbitrary(p, index, extra);
    }
    PF_Err cmdSmartPreRender(EffectInstance& e, PF_PreRenderExtra& extra, double time) {
        HostLock::Scope lock;
        return dispatch_.cmdSmartPreRender(e, extra, time);
    }
    PF_Err cmdSmartRender(EffectInstance& e, PF_SmartRenderExtra& extra, double time) {
        HostLock::Scope lock;
        return dispatch_.cmdSmartRender(e, extra, time);
    }

    // Flat sequence data as bytes (GET_FLATTENED, or FLATTEN then RESETUP).
    PF_Err flatSequenceData(EffectInstance& e, std::vector<uint8_t>* bytes) {
        HostLock::Scope lock;
        return dispatch_.flatSequenceData(e, bytes);
    }

    // Arbitrary data through the plug-in.
    PF_Err arbCopy(Plugin& p, int index, PF_Handle src, PF_Handle* dst) {
        HostLock::Scope lock;
        return dispatch_.arbCopy(p, index, src, dst);
    }
    void arbDispose(Plugin& p, int index, PF_Handle h) {
        HostLock::Scope lock;
        dispatch_.arbDispose(p, index, h);
    }
    PF_Err arbFlatten(Plugin& p, int index, PF_Handle h, std::vector<uint8_t>* bytes) {
        HostLock::Scope lock;
        return dispatch_.arbFlatten(p, index, h, bytes);
    }
    PF_Err arbUnflatten(Plugin& p, int index, const std::vector<uint8_t>& bytes, PF_Handle* h) {
        HostLock::Scope lock;
        return dispatch_.arbUnflatten(p, index, bytes, h);
    }
    PF_Err arbCompare(Plugin& p, int index, PF_Handle a, PF_Handle b, bool* equal) {
        HostLock::Scope lock;
        return dispatch_.arbCompare(p, index, a, b, equal);
    }

    // ---- Undo groups ----
    void startUndoGroup(const std::string& name) {
        HostLock::Scope lock;
        history_.startUndoGroup(name);
    }
    void endUndoGroup() {
        HostLock::Scope lock;
        history_.endUndoGroup();
    }
    // Sets a comp's work area (seconds) as one undoable change.
    void setWorkArea(Comp& comp, double start, double duration) {
        HostLock::Scope lock;
        history_.setWorkArea(comp, start, duration);
    }
    const std::vector<UndoGroup>& undoStack() const { return history_.undoStack(); }

    // ---- Parameter state ----
    PF_State paramState(EffectInstance& e, int index) {
        HostLock::Scope lock;
        return model_.paramState(e, index);
    }

    // ---- Memory ----
    HandleStore& memory() { return memory_; }
    PF_Handle newPFHandle(size_t size);
    void disposePFHandle(PF_Handle h);
    std::vector<uint8_t> handleBytes(PF_Handle h);
    PF_Handle handleFromBytes(const std::vector<uint8_t>& bytes);

    // ---- Suites ----
    SPBasicSuite* basicSuite() { return &basic_; }
    void setSuiteMissing(const std::string& name, bool missing = true);
    bool suiteMissing(const std::string& name) const;
    const void* findSuite(const std::string& name, int32_t version) const;
    std::map<std::string, int> acquired; // name -> live acquisitions

    // ---- Recordings and answer queues ----
    // Keeps the call in `calls` while recording is on and `calls` holds fewer than max_calls (later
    // ones are only counted in calls_dropped). Never throws: a record that finds no memory is dropped.
    void record(const std::string& name, const std::string& args = "");
    void setRecordCalls(bool on);
    // A copyFileToFolder outcome ("SRC -> DEST: copied" or "...: refused: why"), kept in file_copies
    // whether or not calls are recorded (and recorded as a call "copyFileToFolder").
    void recordFileCopy(const std::string& text);
    std::vector<std::string> file_copies;
    // A value set on a parameter that its valid range changed, named with the effect and parameter:
    // kept in `clamped` (the first max_clamped; later ones are only counted in clamped_dropped).
    void recordClamp(const std::string& text);
    // v within r (NaN as `fallback`), as every value written into the project is kept (the project
    // reader's ranges); a value changed is recorded once, named by `what`.
    double keepInRange(const ranges::Range& r, double v, const std::string& what, double fallback = 0);
    std::vector<std::string> clamped;
    size_t clamped_dropped = 0;
    static constexpr size_t max_clamped = 10000;
    bool recordingCalls() const { return record_calls_; }
    size_t calls_dropped = 0;
    // Appends to errors under the recording lock (entries may run on other threads).
    void recordError(const std::string& text);
    // Appends a companion status text (fn 37) to status_texts under the recording lock.
    void recordStatusText(const std::string& text);
    std::vector<CallRecord> calls;    // suite and companion calls, while recording is on
    std::vector<std::string> scripts; // every script text
    std::vector<std::string> alerts;
    std::vector<std::string> status_texts;
    std::vector<std::string> undo_group_names;
    std::vector<std::string> errors; // contract breaches and entry errors, naming the plug-in
    std::deque<std::string> script_answers;
    std::deque<std::optional<PF_PixelFloat>> colour_answers; // nullopt = cancel
    // Injected failures by call name: the next call of that name returns the code, after as many
    // calls as inject_skip holds for the name are let through.
    std::map<std::string, A_Err> inject;
    std::map<std::string, int> inject_skip;
    A_Err injected(const std::string& name);
    size_t countCalls(const std::string& name) const;

    // Script runner (fixed forms); result and error texts.
    void runScript(const std::string& text, std::string* result, std::string* error);
    // The filePath of the last answer the runner handed out for save_preset_window (empty when that
    // answer named none, or none was handed out): copyFileToFolder copies only into this folder.
    std::string current_save;

    const Options& options() const { return options_; }
    A_long api_major() const { return options_.api_major; }

    // ---- Instances ----
    PF_Handle sequenceOf(EffectInstance& e) const { return e.sequence_data; }
    uint64_t cacheGeneration(EffectInstance& e) {
        HostLock::Scope lock;
        return model_.cacheGeneration(e);
    }
    // Cell a PF_ProgPtr points at.
    static EffectInstance* instanceOf(PF_ProgPtr ref);
    static PF_ProgPtr refOf(EffectInstance& e) { return reinterpret_cast<PF_ProgPtr>(&e.ref); }

private:
    Options options_;
    HandleStore memory_;
    SPBasicSuite basic_{};
    std::map<std::pair<std::string, int32_t>, const void*> suites_;
    std::set<std::string> missing_;
    mutable std::recursive_mutex record_mutex_;
    std::atomic<bool> record_calls_{false};
    bool exited_ = false;
    // The parts, after memory: they are given up before it.
    PluginRegistry registry_;
    CommandDispatch dispatch_;
    ProjectModel model_;
    EffectLifecycle lifecycle_;
    UndoHistory history_;
    Renderer renderer_;
    Companion companion_;
};

// The basic suite, the PF handle functions and the ANSI functions: the utility callbacks serve them
// and they are served as suites as well.
void fillBasicSuite(SPBasicSuite& basic);
void fillUtilCallbacks(PF_UtilCallbacks& utils);
extern const PF_HandleSuite1 kPFHandleFunctions;
extern const PF_ANSICallbacksSuite1 kPFAnsiFunctions;
// Registers every suite table into the host (defined beside each suite group).
using SuiteTable = std::map<std::pair<std::string, int32_t>, const void*>;
void registerPFSuites(SuiteTable& table);
void registerAEGPSuites(SuiteTable& table);
void registerCompanionSuite(SuiteTable& table);
void registerPartSuites(SuiteTable& table);
void registerDrawbotSuites(SuiteTable& table);
// Free the suite objects the plug-ins did not give back; return how many.
size_t releaseSuiteObjects();
size_t releasePartObjects();
// Suite objects (streams, worlds, outlines, collections, render options, receipts, preparations,
// footage) handed out and not yet given back, counted without releasing them.
size_t liveSuiteObjects();
size_t livePartObjects();
// Effect references handed out (AEGP_GetLayerEffectByIndex, AEGP_ApplyEffect, AEGP_DuplicateEffect,
// AEGP_GetNewEffectForEffect, AEGP_GetNewEffectForStream) and not yet disposed.
size_t liveEffectRefs();
// Of those, the worlds (AEGP world suite and render receipts) and the frame receipts.
size_t liveWorlds();
size_t liveReceipts();
// The comp selection as a new collection, and a collection made the selection (the host takes it).
A_Err selectionToCollection(Comp& comp, AEGP_Collection2H* out);
A_Err collectionToSelection(Comp& comp, AEGP_Collection2H collection);

// Footage decoding and PNG writing. A file declaring more than `limits` allow is refused before
// its pixels are decoded.
bool decodeImageFile(const std::string& path, Footage& out, std::string* error,
                     const FootageLimits& limits = {});
bool writePng(const std::string& path, const Image& image, std::string* error);
// The bytes writePng writes for the image; false with `why` (the reason only) when it cannot be encoded.
bool encodeFramePng(const Image& image, std::vector<uint8_t>& out, std::string* why);

} // namespace host
