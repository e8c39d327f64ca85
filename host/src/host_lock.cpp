/*
 * Counts each thread's levels of one recursive mutex in a thread-local, so Release can drop
 * exactly that many and later take the same number back.
 */
#include "host/src/host_lock.h"

namespace host {

std::recursive_mutex HostLock::mutex_;
thread_local int HostLock::depth_ = 0;

void HostLock::lock() {
    mutex_.lock();
    ++depth_;
}

void HostLock::unlock() {
    --depth_;
    mutex_.unlock();
}

int HostLock::depth() {
    return depth_;
}

HostLock::Release::Release() : levels_(depth_) {
    for (int i = 0; i < levels_; ++i)
        unlock();
}

HostLock::Release::~Release() {
    for (int i = 0; i < levels_; ++i)
        lock();
}

} // namespace host
