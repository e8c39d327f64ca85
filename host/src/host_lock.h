// The host lock: one recursive mutex over the host's state (the project model, the suites' handle
// registries, memory, render options and receipts, undo groups, instance records). Every suite and
// callback function the plug-ins reach, every command the host sends and the host's own render work
// run holding it. It is never held while plug-in code runs (entry points, callbacks a plug-in hands
// in) nor while a thread waits for another (a render thread being joined), so a plug-in may block
// on its own locks, or wait for a render, without stalling the other threads' suite calls.
#pragma once

#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

namespace host {

class HostLock {
public:
    static void lock();
    static void unlock();
    // Levels the calling thread holds (0 = not held).
    static int depth();

    // Holds the lock while it lives.
    struct Scope {
        Scope() { lock(); }
        ~Scope() { unlock(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Gives up every level the calling thread holds while it lives and takes them back after:
    // around plug-in code and waits for other threads.
    class Release {
    public:
        Release();
        ~Release();
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;

    private:
        int levels_;
    };

private:
    static std::recursive_mutex mutex_;
    static thread_local int depth_;
};

// What a suite function answers when the host's own work inside it throws: an error code for the
// error-returning functions (4, out of memory, for an allocation failure; 512, internal structure
// damaged, otherwise), a zero or null for the rest. No exception reaches plug-in code.
template <class R> R failedCall(bool out_of_memory) {
    if constexpr (std::is_same_v<R, int32_t>)
        return out_of_memory ? 4 : 512;
    else if constexpr (!std::is_void_v<R>)
        return R{};
}

// A suite or callback function that runs holding the host lock: `locked<fn>` has fn's signature.
template <auto F> struct Locked;
template <class R, class... A, R (*F)(A...)> struct Locked<F> {
    static R call(A... a) noexcept {
        try {
            HostLock::Scope scope;
            return F(a...);
        } catch (const std::bad_alloc&) {
            return failedCall<R>(true);
        } catch (...) {
            return failedCall<R>(false);
        }
    }
};
template <auto F> inline constexpr auto locked = &Locked<F>::call;

} // namespace host
