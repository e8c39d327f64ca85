// The host lock: one recursive mutex over the host's state (the project model, the suites' handle
// registries, memory, render options and receipts, undo groups, instance records). Every suite and
// callback function the plug-ins reach, every command the host sends and the host's own render work
// run holding it. It is never held while plug-in code runs (entry points, callbacks a plug-in hands
// in) nor while a thread waits for another (a render thread being joined), so a plug-in may block
// on its own locks, or wait for a render, without stalling the other threads' suite calls.
#pragma once

#include <mutex>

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

// A suite or callback function that runs holding the host lock: `locked<fn>` has fn's signature.
template <auto F> struct Locked;
template <class R, class... A, R (*F)(A...)> struct Locked<F> {
    static R call(A... a) {
        HostLock::Scope scope;
        return F(a...);
    }
};
template <auto F> inline constexpr auto locked = &Locked<F>::call;

} // namespace host
