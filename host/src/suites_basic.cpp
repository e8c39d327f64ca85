// The basic suite, the PF handle store functions (utils and the PF Handle suite), the ANSI functions
// and the utility callbacks' world copy and fill.
#include "host/src/host.h"
#include "host/src/host_lock.h"

#include "host/src/world_ops.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// ---- Basic suite ----
SPErr basicAcquire(const char* name, int32_t version, const void** suite) {
    Host* h = Host::current();
    if (!suite)
        return kSPBadParameterError;
    *suite = nullptr;
    // *suite is already null here, so each failure from this point on leaves the caller with null
    // and not a stale pointer.
    if (!h || !name)
        return kSPSuiteNotFoundError;
    // Recorded before the lookup, so requests that end in kSPSuiteNotFoundError are on record too.
    h->record("AcquireSuite", std::string(name) + "," + std::to_string(version));
    if (h->suiteMissing(name))
        return kSPSuiteNotFoundError;
    const void* s = h->findSuite(name, version);
    if (!s)
        return kSPSuiteNotFoundError;
    *suite = s;
    // The count is kept per name, not per version: acquiring versions 1 and 2 of one suite gives
    // 2, and releasing either version lowers it to 1.
    h->acquired[name]++;
    return kSPNoError;
}

// Undoes one basicAcquire of the same name. The version goes into the record but plays no part in
// the match.
SPErr basicRelease(const char* name, int32_t version) {
    Host* h = Host::current();
    if (!h || !name)
        return kSPSuiteNotFoundError;
    h->record("ReleaseSuite", std::string(name) + "," + std::to_string(version));
    auto it = h->acquired.find(name);
    // An entry stays in the map after its count reaches 0, so both a missing name and a zero count
    // must be refused to keep the count from going negative.
    if (it == h->acquired.end() || it->second <= 0)
        return kSPSuiteNotFoundError;
    --it->second;
    return kSPNoError;
}

SPBoolean basicIsEqual(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}
// A size of 0 asks for 1 byte, because malloc(0) may return null and that would be reported as out
// of memory.
SPErr basicAllocate(size_t size, void** block) {
    if (!block)
        return kSPBadParameterError;
    *block = std::malloc(size ? size : 1);
    return *block ? kSPNoError : kSPOutOfMemoryError;
}
SPErr basicFree(void* block) {
    std::free(block);
    return kSPNoError;
}
// On failure the old block is still allocated and *out is untouched, so the caller keeps ownership
// of it. Size 0 becomes 1, since realloc with 0 may free the block.
SPErr basicRealloc(void* block, size_t size, void** out) {
    if (!out)
        return kSPBadParameterError;
    void* p = std::realloc(block, size ? size : 1);
    if (!p)
        return kSPOutOfMemoryError;
    *out = p;
    return kSPNoError;
}
SPErr basicUndefined() {
    return kSPBadParameterError;
}

// ---- PF handle store, shared by utils and the PF Handle suite ----
PF_Handle hNew(A_u_longlong size) {
    Host* h = Host::current();
    return h ? h->newPFHandle(size_t(size)) : nullptr;
}
// Each successful call adds one to the block's lock count and needs its own hUnlock. An invalid
// handle gives null and changes no count.
void* hLock(PF_Handle ph) {
    Host* h = Host::current();
    if (!h || !h->memory().valid(ph))
        return nullptr;
    Block* b = fromPF(ph);
    ++b->locks;
    return b->data;
}
void hUnlock(PF_Handle ph) {
    Host* h = Host::current();
    // A surplus unlock is ignored, so the count stops at 0.
    if (h && h->memory().valid(ph) && fromPF(ph)->locks > 0)
        --fromPF(ph)->locks;
}
void hDispose(PF_Handle ph) {
    if (Host* h = Host::current())
        h->disposePFHandle(ph);
}
// Returns 0 for an invalid handle as well as for an empty block, so the result alone cannot tell
// them apart.
A_u_longlong hSize(PF_Handle ph) {
    Host* h = Host::current();
    return h && h->memory().valid(ph) ? fromPF(ph)->size : 0;
}
// *ph is read but not written here, so the caller's handle value is the same after the resize.
PF_Err hResize(A_u_longlong size, PF_Handle* ph) {
    Host* h = Host::current();
    if (!h || !ph || !h->memory().valid(*ph))
        return PF_Err_BAD_CALLBACK_PARAM;
    return h->memory().resize(fromPF(*ph), size_t(size)) ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
}

int ansiSprintf(A_char* buf, const A_char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsprintf(buf, fmt, ap);
    va_end(ap);
    return n;
}
A_char* ansiStrcpy(A_char* dst, const A_char* src) {
    return std::strcpy(dst, src);
}

PF_Err utilCopy(PF_ProgPtr, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* sr, PF_Rect* dr) {
    return worldCopy(src, dst, sr, dr, false);
}
PF_Err utilFill(PF_ProgPtr, const PF_Pixel* c, const PF_Rect* r, PF_EffectWorld* w) {
    // A null colour fills with transparent black. Otherwise the 8-bit channels are scaled to 0..1
    // in alpha, red, green, blue order, so a red of 51 becomes 0.2.
    float argb[4] = {0, 0, 0, 0};
    if (c)
        argb[0] = c->alpha / 255.f, argb[1] = c->red / 255.f, argb[2] = c->green / 255.f,
        argb[3] = c->blue / 255.f;
    return worldFill(w, argb, r);
}

} // namespace

// Filled by position, so the order must follow the suite struct's members.
const PF_HandleSuite1 kPFHandleFunctions = {locked<hNew>,     locked<hLock>, locked<hUnlock>,
                                            locked<hDispose>, locked<hSize>, locked<hResize>};
// ansiSprintf goes in without locked<>, as a C variadic argument list cannot be forwarded through
// a wrapper.
const PF_ANSICallbacksSuite1 kPFAnsiFunctions = {ansiSprintf, locked<ansiStrcpy>};

// The entries assigned without locked<> work on their arguments and the C runtime alone and do not
// touch Host state.
void fillBasicSuite(SPBasicSuite& basic) {
    basic.AcquireSuite = locked<basicAcquire>;
    basic.ReleaseSuite = locked<basicRelease>;
    basic.IsEqual = basicIsEqual;
    basic.AllocateBlock = basicAllocate;
    basic.FreeBlock = basicFree;
    basic.ReallocateBlock = basicRealloc;
    basic.Undefined = locked<basicUndefined>;
}

// These are the same handle functions as in kPFHandleFunctions, so a handle made through one table
// can be locked, resized or disposed of through the other.
void fillUtilCallbacks(PF_UtilCallbacks& utils) {
    utils.copy = locked<utilCopy>;
    utils.fill = locked<utilFill>;
    utils.host_new_handle = locked<hNew>;
    utils.host_lock_handle = locked<hLock>;
    utils.host_unlock_handle = locked<hUnlock>;
    utils.host_dispose_handle = locked<hDispose>;
    utils.host_get_handle_size = locked<hSize>;
    utils.host_resize_handle = locked<hResize>;
    utils.ansi.sprintf = ansiSprintf;
    utils.ansi.strcpy = ansiStrcpy;
}

} // namespace host
