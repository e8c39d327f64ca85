// The companion suite's state: the shared lock fn 0 and fn 6 hand out and the editor's picture table
// fn 9 gives.
#pragma once

#include "host/include/Quorvale_Suite.h"

#include <shared_mutex>

namespace host {

class Companion {
public:
    Companion();
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    QRV_SharedLock* sharedLockHandle() { return &shared_lock_; }
    QRV_EditorImageTable editor_images{};

private:
    std::shared_mutex shared_lock_mutex_;
    QRV_SharedLock shared_lock_{};
};

} // namespace host
