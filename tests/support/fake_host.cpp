/*
 * Acquire hands out static suite tables filled with static functions, and these reach the live
 * FakeHost through a file-wide pointer that its constructor sets and its destructor clears. A
 * FakeHost must therefore outlive the calls made through its suites. Both memory suites map a
 * handle to a block, which lets a test count what is still allocated, read sizes and inject
 * refusals. The mutex guarding those maps is not recursive, so a function that holds it must not
 * call another that takes it.
 */
#include "tests/support/fake_host.h"

#include <algorithm>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The suite functions have no context argument, so this pointer is their route to the store. A
// second FakeHost would take it over, and destroying either one would clear it.
FakeHost* g_host = nullptr;
}

// A friend of FakeHost, so that functions with the plain signatures of the suite tables can use
// its private store.
struct FakeHostAccess {
    static A_Err NewMem(AEGP_PluginID, const A_char* what, AEGP_MemSize size, AEGP_MemFlag,
                        AEGP_MemHandle* out) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        // The call and its name are recorded before the refusals are checked, so a refused request
        // shows up in both.
        ++g_host->newCalls_;
        g_host->lastName_ = what ? what : "";
        *out = nullptr;
        if (g_host->refuseNew) {
            return PF_Err_OUT_OF_MEMORY;
        }
        if (g_host->nullHandle) {
            return 0;
        }
        FakeHost::Block b;
        b.size = size;
        // A request of 0 bytes allocates 1, since malloc(0) may return null; the recorded size
        // stays 0.
        b.data = std::malloc(size == 0 ? 1 : size);
        // New memory is filled with a nonzero pattern, so a caller that expects zeros reads 0xA5
        // instead.
        std::memset(b.data, 0xA5, size);
        // The handle is the address of its own one-byte allocation, apart from the data, so it
        // stays valid when a resize moves the data.
        void* key = std::malloc(1);
        g_host->mem_[key] = b;
        *out = static_cast<AEGP_MemHandle>(key);
        return 0;
    }
    static A_Err FreeMem(AEGP_MemHandle h) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        // A handle absent from the map gets an error and nothing is freed. The lock count is not
        // consulted, so a locked block can be freed.
        auto it = g_host->mem_.find(h);
        if (it == g_host->mem_.end()) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        std::free(it->second.data);
        std::free(it->first);
        g_host->mem_.erase(it);
        return 0;
    }
    static A_Err LockMem(AEGP_MemHandle h, void** p) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        auto it = g_host->mem_.find(h);
        if (it == g_host->mem_.end() || g_host->refuseLock) {
            *p = nullptr;
            return PF_Err_OUT_OF_MEMORY;
        }
        // Locks nest: two locks need two unlocks before ResizeMem accepts the block again.
        ++it->second.locks;
        *p = it->second.data;
        return 0;
    }
    static A_Err UnlockMem(AEGP_MemHandle h) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        auto it = g_host->mem_.find(h);
        // An unlock without a matching lock is an error, which keeps the count from going below
        // zero.
        if (it == g_host->mem_.end() || it->second.locks == 0) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        --it->second.locks;
        return 0;
    }
    static A_Err MemSize(AEGP_MemHandle h, AEGP_MemSize* size) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        auto it = g_host->mem_.find(h);
        if (it == g_host->mem_.end()) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        *size = it->second.size;
        return 0;
    }
    static A_Err ResizeMem(const A_char*, AEGP_MemSize size, AEGP_MemHandle h) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        auto it = g_host->mem_.find(h);
        // A locked block is refused because its data address is in use and the resize would free
        // it.
        if (it == g_host->mem_.end() || it->second.locks != 0) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        if (g_host->refuseResize) {
            return PF_Err_OUT_OF_MEMORY;
        }
        // Always moves, so callers that keep stale addresses show up under the sanitizer.
        void* moved = std::malloc(size == 0 ? 1 : size);
        // Only the bytes common to both sizes are copied: growing from 4 to 10 keeps 4 and leaves
        // the other 6 unset, and shrinking from 10 to 4 keeps the first 4.
        std::memcpy(moved, it->second.data, std::min<std::size_t>(size, it->second.size));
        std::free(it->second.data);
        it->second.data = moved;
        it->second.size = size;
        return 0;
    }
    static A_Err Reporting(A_Boolean) { return 0; }
    static A_Err Stats(AEGP_PluginID, A_long* count, A_long* size) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        *count = static_cast<A_long>(g_host->mem_.size());
        *size = 0;
        return 0;
    }

    static PF_Handle NewHandle(A_u_longlong size) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        if (g_host->nullPFHandle) {
            return nullptr;
        }
        FakeHost::Block b;
        b.size = size;
        // PF handles start zeroed, unlike the AEGP blocks above.
        b.data = std::calloc(1, size == 0 ? 1 : size);
        void* key = std::malloc(1);
        g_host->handles_[key] = b;
        return static_cast<PF_Handle>(key);
    }
    // No count is kept for PF locks, which is why UnlockHandle has nothing to do. An unknown
    // handle gives null.
    static void* LockHandle(PF_Handle h) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        auto it = g_host->handles_.find(h);
        if (g_host->refuseHandleLock) {
            return nullptr;
        }
        return it == g_host->handles_.end() ? nullptr : it->second.data;
    }
    static void UnlockHandle(PF_Handle) {}
    static void DisposeHandle(PF_Handle h) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        auto it = g_host->handles_.find(h);
        if (it != g_host->handles_.end()) {
            std::free(it->second.data);
            std::free(it->first);
            g_host->handles_.erase(it);
        }
    }
    static A_u_longlong HandleSize(PF_Handle h) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        auto it = g_host->handles_.find(h);
        return it == g_host->handles_.end() ? 0 : it->second.size;
    }
    // Refuses whatever the size, leaving the handle and its block as they were.
    static PF_Err ResizeHandle(A_u_longlong, PF_Handle*) { return PF_Err_OUT_OF_MEMORY; }

    static A_Err NumEffects(A_long* num) {
        *num = static_cast<A_long>(g_host->installedEffects.size());
        return g_host->effectSuiteError;
    }
    // Steps through keys that start at 100. With three effects the sequence from NONE is 100, 101,
    // 102; for 102 the test 102 - 100 + 1 < 3 fails, so NONE ends the walk.
    static A_Err NextEffect(AEGP_InstalledEffectKey key, AEGP_InstalledEffectKey* next) {
        const A_long count = static_cast<A_long>(g_host->installedEffects.size());
        if (key == AEGP_InstalledEffectKey_NONE) {
            *next = count > 0 ? 100 : AEGP_InstalledEffectKey_NONE;
        } else {
            *next = key - 100 + 1 < count ? key + 1 : AEGP_InstalledEffectKey_NONE;
        }
        return g_host->effectSuiteError;
    }
    static A_Err EffectMatchName(AEGP_InstalledEffectKey key, A_char* name) {
        // A key below 100 gives a negative difference that wraps to a huge unsigned index, so the
        // single range check rejects keys on both sides.
        const std::size_t index = static_cast<std::size_t>(key - 100);
        if (index >= g_host->installedEffects.size()) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        std::strncpy(name, g_host->installedEffects[index].c_str(), AEGP_MAX_EFFECT_MATCH_NAME_SIZE - 1);
        // strncpy adds no terminator when the source fills the limit, so the last byte is set
        // here.
        name[AEGP_MAX_EFFECT_MATCH_NAME_SIZE - 1] = '\0';
        return g_host->effectSuiteError;
    }

    static A_Err Register(void*, const A_char*, AEGP_PluginID* id) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        if (g_host->registerError != 0) {
            return g_host->registerError;
        }
        // Counts successful registrations only; each of them gets the same ID.
        ++g_host->registrations_;
        *id = 77;
        return 0;
    }
    static int Sprintf(A_char* buffer, const A_char* format, ...) {
        va_list args;
        va_start(args, format);
        // Writes at most PF_MAX_EFFECT_MSG_LEN characters and a terminator, but returns the length
        // the full text would have had, which can be larger.
        const int n = std::vsnprintf(buffer, PF_MAX_EFFECT_MSG_LEN + 1, format, args);
        va_end(args);
        return n;
    }

    // The version argument is ignored. The tables are static, so a suite pointer keeps its address
    // after the call and across FakeHost instances, while the state behind it follows the current
    // one.
    static SPErr Acquire(const char* name, int32_t, const void** suite) {
        static AEGP_MemorySuite1 memory{NewMem,  FreeMem,   LockMem,   UnlockMem,
                                        MemSize, ResizeMem, Reporting, Stats};
        static PF_HandleSuite1 handles{NewHandle,     LockHandle, UnlockHandle,
                                       DisposeHandle, HandleSize, ResizeHandle};
        // No resource folder: the effect runs without editor images.
        static QRV_QuorvaleSuite1 companion = [] {
            QRV_QuorvaleSuite1 c{};
            c.QRV_GetResourceFolder = [](A_char*) -> A_Err { return A_Err(1); };
            return c;
        }();
        static AEGP_UtilitySuite6 utility = [] {
            // Value-initialised, so entries not assigned here are null and calling one would
            // crash; the same holds for the other tables built by a lambda.
            AEGP_UtilitySuite6 u{};
            u.AEGP_RegisterWithAEGP = Register;
            return u;
        }();
        static PF_ANSICallbacksSuite1 ansi = [] {
            PF_ANSICallbacksSuite1 a{};
            a.sprintf = Sprintf;
            return a;
        }();
        static AEGP_EffectSuite2 effects = [] {
            AEGP_EffectSuite2 e{};
            e.AEGP_GetNumInstalledEffects = NumEffects;
            e.AEGP_GetNextInstalledEffect = NextEffect;
            e.AEGP_GetEffectMatchName = EffectMatchName;
            return e;
        }();
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        *suite = nullptr;
        const std::string n = name;
        // Checked first, so a test can withhold a suite that is otherwise served.
        if (g_host->missing.count(n) != 0) {
            return kSPSuiteNotFoundError;
        }
        if (n == kAEGPMemorySuite) {
            *suite = &memory;
        } else if (n == kPFHandleSuite) {
            *suite = &handles;
        } else if (n == kAEGPUtilitySuite) {
            *suite = &utility;
        } else if (n == kPFANSISuite) {
            *suite = &ansi;
        } else if (n == kAEGPEffectSuite) {
            *suite = &effects;
        } else if (n == kQuorvaleSuite) {
            *suite = &companion;
        } else {
            return kSPSuiteNotFoundError;
        }
        // Reached only on success, so a failed acquire needs no release.
        ++g_host->outstanding_[n];
        return kSPNoError;
    }
    static SPErr Release(const char* name, int32_t) {
        std::lock_guard<std::mutex> lock(g_host->mutex_);
        // A release with no acquire takes the count below zero, where Outstanding reports it as a
        // negative number.
        --g_host->outstanding_[name];
        return kSPNoError;
    }
};

FakeHost::FakeHost() {
    g_host = this;
    basic_.AcquireSuite = FakeHostAccess::Acquire;
    basic_.ReleaseSuite = FakeHostAccess::Release;
}

FakeHost::~FakeHost() {
    // Frees what the test left allocated, so leaks have to be checked through the Live counts
    // before destruction.
    for (auto& [key, block] : mem_) {
        std::free(block.data);
        std::free(key);
    }
    for (auto& [key, block] : handles_) {
        std::free(block.data);
        std::free(key);
    }
    g_host = nullptr;
}

std::size_t FakeHost::LiveMemHandles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mem_.size();
}

std::size_t FakeHost::LiveHandles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_.size();
}

std::size_t FakeHost::MemHandleSize(AEGP_MemHandle h) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = mem_.find(h);
    // An unknown handle and an empty block both give 0.
    return it == mem_.end() ? 0 : it->second.size;
}

bool FakeHost::IsLocked(AEGP_MemHandle h) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = mem_.find(h);
    return it != mem_.end() && it->second.locks > 0;
}

std::string FakeHost::LastName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastName_;
}

int FakeHost::Outstanding(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Uses find, since operator[] would insert an entry and is not available on a const map.
    auto it = outstanding_.find(name);
    return it == outstanding_.end() ? 0 : it->second;
}

void FakeHost::FillUtils(PF_UtilCallbacks& utils) const {
    // These are the functions the PF handle suite serves, so a handle made through either route
    // works in the other and the refusal flags affect both.
    utils.host_new_handle = FakeHostAccess::NewHandle;
    utils.host_lock_handle = FakeHostAccess::LockHandle;
    utils.host_unlock_handle = FakeHostAccess::UnlockHandle;
    utils.host_dispose_handle = FakeHostAccess::DisposeHandle;
    utils.host_get_handle_size = FakeHostAccess::HandleSize;
    utils.host_resize_handle = FakeHostAccess::ResizeHandle;
}
