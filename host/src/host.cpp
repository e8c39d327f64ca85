/*
 * Builds the live host, hands out suites and PF handles, keeps the recordings and takes it all
 * down again. Construction settles the two folders, then has the register functions fill one table
 * that findSuite searches. The recording methods share record_mutex_, while exit and the set of
 * missing suites are guarded by HostLock. Teardown ends with unloading the libraries, because
 * closing the project and the setdown commands still call into plug-in code.
 */
#include "host/src/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

Host* g_current = nullptr;

} // namespace

Host::Host() : Host(Options{}) {}

Host::Host(Options options)
    : options_(std::move(options)), dispatch_(*this), model_(*this), lifecycle_(*this), history_(*this),
      renderer_(*this) {
    // Set only after the parts are built, so current() does not yet give this host while their
    // constructors run.
    g_current = this;
    record_calls_ = options_.record_calls;
    fillBasicSuite(basic_);
    if (options_.resource_folder.empty()) {
        const char* home = std::getenv("HOME");
        options_.resource_folder = std::string(home ? home : "/tmp") + "/.local/share/Quorvale/resources/";
    }
    if (options_.presets_root.empty()) {
        const char* home = std::getenv("HOME");
        options_.presets_root = std::string(home ? home : "/tmp") + "/Documents/Vantrelle/Quorvale/Presets/";
    }
    // Both folders are non-empty by now, so this only adds a missing final slash: "/a/b" becomes
    // "/a/b/".
    for (std::string* s : {&options_.resource_folder, &options_.presets_root})
        if (s->empty() || s->back() != '/')
            *s += '/';
    registerPFSuites(suites_);
    registerAEGPSuites(suites_);
    registerCompanionSuite(suites_);
    registerPartSuites(suites_);
    registerDrawbotSuites(suites_);
}

Host::~Host() {
    // Nothing leaves a destructor: a failure while taking the project down is reported, not thrown.
    try {
        exit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvale: closing the host: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "quorvale: closing the host failed\n");
    }
    // A host constructed later has replaced the pointer, and must stay current when this one goes.
    if (g_current == this)
        g_current = nullptr;
}

Host* Host::current() {
    return g_current;
}

// The reference is the address of an instance's `ref` cell, as refOf makes it; the model maps the
// cell back to its instance. Null without a reference or a live host.
EffectInstance* Host::instanceOf(PF_ProgPtr ref) {
    auto* cell = reinterpret_cast<EffectRefCell*>(ref);
    Host* h = current();
    if (!cell || !h)
        return nullptr;
    return h->model_.instanceOfCell(cell);
}

void Host::record(const std::string& name, const std::string& args) {
    if (!record_calls_)
        return;
    std::lock_guard lock(record_mutex_);
    // With max_calls 2, the third call is only counted in calls_dropped.
    if (calls.size() >= options_.max_calls) {
        ++calls_dropped;
        return;
    }
    try {
        calls.push_back({name, args});
    } catch (const std::bad_alloc&) {
        ++calls_dropped;
    }
}

void Host::recordFileCopy(const std::string& text) {
    record("copyFileToFolder", text);
    std::lock_guard lock(record_mutex_);
    file_copies.push_back(text);
}

void Host::recordClamp(const std::string& text) {
    std::lock_guard lock(record_mutex_);
    if (clamped.size() >= max_clamped)
        ++clamped_dropped;
    else
        clamped.push_back(text);
}

double Host::keepInRange(const ranges::Range& r, double v, const std::string& what, double fallback) {
    const double kept = r.clamp(v, fallback);
    // Written as a negated equality so that NaN, which equals nothing, is also recorded as
    // changed.
    if (!(kept == v))
        recordClamp(ranges::clampNote(what, v, kept, r));
    return kept;
}

void Host::setRecordCalls(bool on) {
    std::lock_guard lock(record_mutex_);
    record_calls_ = on;
}

void Host::recordError(const std::string& text) {
    std::lock_guard lock(record_mutex_);
    try {
        errors.push_back(text);
    } catch (const std::bad_alloc&) {
        // Without memory to keep the error, it still reaches stderr.
        std::fprintf(stderr, "quorvale: %s\n", text.c_str());
    }
}

void Host::recordStatusText(const std::string& text) {
    std::lock_guard lock(record_mutex_);
    try {
        status_texts.push_back(text);
    } catch (const std::bad_alloc&) {
    }
}

size_t Host::countCalls(const std::string& name) const {
    std::lock_guard lock(record_mutex_);
    return size_t(
        std::count_if(calls.begin(), calls.end(), [&](const CallRecord& r) { return r.name == name; }));
}

A_Err Host::injected(const std::string& name) {
    std::lock_guard lock(record_mutex_);
    auto it = inject.find(name);
    if (it == inject.end())
        return 0;
    // With a skip of 2, the first two calls find 2 and 1 and pass; the third finds 0, drops the
    // skip entry and goes on to the injected code.
    if (auto skip = inject_skip.find(name); skip != inject_skip.end()) {
        if (skip->second-- > 0)
            return 0;
        inject_skip.erase(skip);
    }
    A_Err e = it->second;
    // An injection serves one call, so it is removed as it is handed out.
    inject.erase(it);
    return e;
}

void Host::setSuiteMissing(const std::string& name, bool missing) {
    HostLock::Scope lock;
    if (missing)
        missing_.insert(name);
    else
        missing_.erase(name);
}

bool Host::suiteMissing(const std::string& name) const {
    HostLock::Scope lock;
    return missing_.count(name) > 0;
}

// Name and version must both match exactly; missing_ is not consulted here.
const void* Host::findSuite(const std::string& name, int32_t version) const {
    auto it = suites_.find({name, version});
    return it == suites_.end() ? nullptr : it->second;
}

PF_Handle Host::newPFHandle(size_t size) {
    Block* b = memory_.allocate(size, true, false, "PF handle");
    return b ? toPF(b) : nullptr;
}

void Host::disposePFHandle(PF_Handle h) {
    if (h && memory_.valid(h))
        memory_.dispose(fromPF(h));
}

// Returns a copy of the block's bytes, empty for a null or invalid handle.
std::vector<uint8_t> Host::handleBytes(PF_Handle h) {
    if (!h || !memory_.valid(h))
        return {};
    Block* b = fromPF(h);
    const uint8_t* p = static_cast<const uint8_t*>(b->data);
    return std::vector<uint8_t>(p, p + b->size);
}

PF_Handle Host::handleFromBytes(const std::vector<uint8_t>& bytes) {
    PF_Handle h = newPFHandle(bytes.size());
    if (h && !bytes.empty())
        std::memcpy(fromPF(h)->data, bytes.data(), bytes.size());
    return h;
}

void Host::exit() {
    HostLock::Scope lock;
    if (exited_)
        return;
    // Set before the work starts, so a nested or later call, such as the destructor's after an
    // explicit exit, returns at once.
    exited_ = true;
    model_.closeProject();
    for (auto& p : registry_.plugins()) {
        // Arbitrary defaults the table holds are given back before the plug-in's setdown.
        for (size_t i = 0; i < p->params.size(); ++i)
            if (p->params[i].def.param_type == PF_Param_ARBITRARY_DATA && p->params[i].def.u.arb_d.dephault) {
                dispatch_.arbDispose(*p, int(i), p->params[i].def.u.arb_d.dephault);
                // Cleared so the table keeps no pointer to a disposed handle.
                p->params[i].def.u.arb_d.dephault = nullptr;
            }
        dispatch_.cmdGlobalSetdown(*p);
    }
    // Runs after every setdown, so what plug-ins give back there is not counted as leaked.
    if (size_t leaked = releasePartObjects() + releaseSuiteObjects())
        recordError(std::to_string(leaked) +
                    " suite objects (streams, worlds, collections, ...) were not disposed");
    registry_.unloadAll();
}

} // namespace host
