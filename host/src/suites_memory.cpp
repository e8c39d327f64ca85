// AEGP memory and utility suites: memory handles, undo groups, scripts, reports.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"

#include <cstring>

namespace host {
namespace {

using namespace suite;

// ---- Memory ----
A_Err memNew(AEGP_PluginID, const A_char* what, AEGP_MemSize size, AEGP_MemFlag flags, AEGP_MemHandle* out) {
    // A null out is refused before anything is recorded. From here on *out stays null until the
    // block exists, so a caller never sees a stale handle after a failure.
    if (!out)
        return kBad;
    *out = nullptr;
    // The record is made before the injected error is looked up, so a forced failure still leaves
    // an entry. A request named "buf" for 64 bytes is recorded as "buf,64".
    H().record("AEGP_NewMemHandle", std::string(what ? what : "") + "," + std::to_string(size));
    if (A_Err e = H().injected("AEGP_NewMemHandle"))
        return e;
    Block* b = H().memory().allocate(size_t(size), flags & AEGP_MemFlag_CLEAR, true, what);
    if (!b)
        return PF_Err_OUT_OF_MEMORY;
    *out = toMem(b);
    return 0;
}
A_Err memFree(AEGP_MemHandle h) {
    if (!H().memory().valid(h))
        return kBad;
    H().memory().dispose(fromMem(h));
    return 0;
}
A_Err memLock(AEGP_MemHandle h, void** p) {
    if (!p || !H().memory().valid(h))
        return kBad;
    // This count is what memUnlock tests, so each successful lock allows one unlock.
    ++fromMem(h)->locks;
    *p = H().memory().lock(fromMem(h));
    return 0;
}
A_Err memUnlock(AEGP_MemHandle h) {
    // An unlock without a matching lock is refused, which keeps the count from going below zero.
    if (!H().memory().valid(h) || fromMem(h)->locks <= 0)
        return kBad;
    --fromMem(h)->locks;
    return 0;
}
A_Err memSize(AEGP_MemHandle h, AEGP_MemSize* s) {
    if (!s || !H().memory().valid(h))
        return kBad;
    *s = fromMem(h)->size;
    return 0;
}
A_Err memResize(const A_char*, AEGP_MemSize size, AEGP_MemHandle h) {
    if (!H().memory().valid(h))
        return kBad;
    return H().memory().resize(fromMem(h), size_t(size)) ? 0 : PF_Err_OUT_OF_MEMORY;
}
A_Err memReporting(A_Boolean) {
    return 0;
}
A_Err memStats(AEGP_PluginID, A_long* count, A_long* size) {
    // Either output may be null, and the caller then gets only the other figure.
    if (count)
        *count = A_long(H().memory().liveCount());
    if (size)
        *size = A_long(H().memory().liveBytes());
    return 0;
}
const AEGP_MemorySuite1 kMemory = {locked<memNew>,       locked<memFree>, locked<memLock>,
                                   locked<memUnlock>,    locked<memSize>, locked<memResize>,
                                   locked<memReporting>, locked<memStats>};

// ---- Utility ----
A_Err utReport(AEGP_PluginID, const A_char* info) {
    H().alerts.push_back(info ? info : "");
    H().record("AEGP_ReportInfo", info ? info : "");
    return 0;
}
A_Err utStartUndo(const A_char* name) {
    H().startUndoGroup(name ? name : "");
    return 0;
}
A_Err utEndUndo() {
    H().endUndoGroup();
    return 0;
}
A_Err utRegister(void*, const A_char* name, AEGP_PluginID* id) {
    if (!id)
        return kBad;
    // The counter is shared by all callers and lasts as long as the process: the first plug-in
    // gets 1, the next 2. The name plays no part in the id.
    static A_long next = 1;
    *id = next++;
    H().record("AEGP_RegisterWithAEGP", name ? name : "");
    return 0;
}
A_Err utExecute(AEGP_PluginID, const A_char* script, A_Boolean, AEGP_MemHandle* result,
                AEGP_MemHandle* error) {
    if (!script)
        return kBad;
    // Both texts are collected in local strings first. They become memory handles only where the
    // caller passed a place for them.
    std::string r, e;
    H().runScript(script, &r, &e);
    if (result)
        *result = textHandle(r);
    if (error)
        *error = textHandle(e);
    // Only a handle that was asked for can count as a failure, so a null result or error pointer
    // is not taken for lack of memory.
    if ((result && !*result) || (error && !*error))
        return PF_Err_OUT_OF_MEMORY;
    return 0;
}
A_Err utIsMain(A_Boolean* m) {
    if (!m)
        return kBad;
    *m = 1;
    return 0;
}
A_Err utHwnd(void* hwnd) {
    // The parameter is untyped but is written as a pointer to a pointer, so the caller must pass
    // the address of a pointer-sized variable.
    if (!hwnd)
        return kBad;
    *static_cast<void**>(hwnd) = nullptr; // no main window in this host
    return 0;
}
A_Err utConsole(const A_char* text) {
    H().status_texts.push_back(text ? text : "");
    return 0;
}
const AEGP_UtilitySuite6 kUtility = {locked<utReport>,   locked<utStartUndo>, locked<utEndUndo>,
                                     locked<utRegister>, locked<utExecute>,   locked<utIsMain>,
                                     locked<utHwnd>,     locked<utConsole>};

} // namespace

// The table keeps addresses of constants with static lifetime, so the entries stay usable for the
// whole run.
void registerMemorySuites(SuiteTable& t) {
    t[{kAEGPMemorySuite, 1}] = &kMemory;
    t[{kAEGPUtilitySuite, 6}] = &kUtility;
    // Versions 6 and 11 share one function table, so a change to its entries or their order
    // reaches users of both.
    t[{kAEGPUtilitySuite, 11}] = &kUtility;
}

} // namespace host
