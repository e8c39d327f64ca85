#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/include/AE_EffectSuites.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/Quorvale_Suite.h"
#include "host/include/SPBasic.h"

// A basic suite of the tests' own that serves the AEGP memory suite, the PF handle suite and a
// companion suite without a resource folder, from a counted store. One instance at a time (the
// suites are plain C tables).
class FakeHost {
public:
    FakeHost();
    ~FakeHost();

    const SPBasicSuite* Basic() const { return &basic_; }
    // The handle callbacks of in_data->utils, on the same store as the PF handle suite.
    void FillUtils(PF_UtilCallbacks& utils) const;

    // Store state.
    std::size_t LiveMemHandles() const;
    std::size_t LiveHandles() const;
    std::size_t MemHandleSize(AEGP_MemHandle h) const;
    bool IsLocked(AEGP_MemHandle h) const;
    std::size_t NewMemHandleCalls() const { return newCalls_; }
    std::string LastName() const;

    // Failure injection.
    bool refuseNew = false;        // AEGP_NewMemHandle answers 4
    bool nullHandle = false;       // AEGP_NewMemHandle answers 0 with no handle
    bool refuseLock = false;       // AEGP_LockMemHandle answers 4
    bool refuseResize = false;     // AEGP_ResizeMemHandle answers 4
    std::set<std::string> missing; // suite names that cannot be acquired

    bool refuseHandleLock = false; // PF handle lock answers null
    bool nullPFHandle = false;     // PF new handle answers null
    A_Err registerError = 0;       // answered by AEGP_RegisterWithAEGP
    std::size_t LiveRegistrations() const { return registrations_; }

    // Installed effects, by match name; the key of entry i is 100 + i.
    std::vector<std::string> installedEffects;
    A_Err effectSuiteError = 0; // answered by every installed-effect call when set

    // Suite bookkeeping: acquisitions not yet released, by suite name.
    int Outstanding(const std::string& name) const;

private:
    friend struct FakeHostAccess;
    struct Block {
        void* data = nullptr;
        std::size_t size = 0;
        int locks = 0;
    };

    mutable std::mutex mutex_;
    std::map<void*, Block> mem_;     // AEGP memory handles
    std::map<void*, Block> handles_; // PF handles
    std::map<std::string, int> outstanding_;
    std::size_t newCalls_ = 0;
    std::size_t registrations_ = 0;
    std::string lastName_;
    SPBasicSuite basic_{};
};
