#pragma once

#include <cstdint>
#include <mutex>

#include "host/include/AE_Effect.h"
#include "plugin_shell/IdentityVariables.h"

struct MainEffectGlobals;
class SequenceDataVars;
class QuorvaleGlobalData;

// The global block behind in_data's global-data handle, or null. Host handles do not move, so the
// address stays valid after the lock is given back.
MainEffectGlobals* GlobalsOf(PF_InData* in_data);

// The live session data that in_data's sequence-data handle names; null for a missing handle and
// for a flat header.
SequenceDataVars* CastSequenceData(PF_InData* in_data);

// One command's hold on its instance's data. The render thread and the interface thread reach one
// instance at once, so the graph rebuild and every walk of the instance data run under the
// instance's lock, which this object holds from preparation until it is destroyed. The lock is
// recursive: a message the effect sends to itself is answered on the same thread and prepares the
// data again without waiting for itself.
//
// The per-command inputs (in_data, basic suite, identity table, plug-in ID) are this object's own
// copies; the instance data shows them while the object is the innermost holder, and a nested holder
// puts the outer command's inputs back when it ends.
class QuorvaleDataAccess {
public:
    QuorvaleDataAccess() = default;
    ~QuorvaleDataAccess();
    QuorvaleDataAccess(const QuorvaleDataAccess&) = delete;
    QuorvaleDataAccess& operator=(const QuorvaleDataAccess&) = delete;

    // Lets go of the instance before the object ends: the outer command's inputs are put back and
    // the lock is given up. Data() and Session() are null afterwards.
    void Release();

    QuorvaleGlobalData* Data() const { return data_; }
    SequenceDataVars* Session() const { return session_; }
    // The command's own copies.
    PF_InData* InData() const { return in_data_; }
    const SPBasicSuite* Basic() const { return basic_; }
    const IdentityVariables& Identity() const { return identity_; }

private:
    friend QuorvaleGlobalData* GetMinimalQuorvaleData(PF_InData* in_data, QuorvaleDataAccess& access);

    // Takes the instance's lock and shows this command's inputs in its data.
    void Bind(SequenceDataVars* session, PF_InData* in_data, const IdentityVariables* identity);

    SequenceDataVars* session_ = nullptr;
    QuorvaleGlobalData* data_ = nullptr;
    std::unique_lock<std::recursive_mutex> lock_;

    // This command's inputs.
    PF_InData* in_data_ = nullptr;
    const SPBasicSuite* basic_ = nullptr;
    IdentityVariables identity_{};

    // The inputs the data showed before (an outer command's on this thread), put back at the end.
    PF_InData* savedInData_ = nullptr;
    const SPBasicSuite* savedBasic_ = nullptr;
    int32_t savedPluginID_ = 0;
};

// Minimal preparation, for code that needs the host but not the graph: the instance's global data
// with this command's inputs (plug-in ID 0, basic suite, in_data, the global block's identity table).
// Null, with nothing held, when the instance has no live session data. Preparing the same access
// object again first lets go of what it held.
QuorvaleGlobalData* GetMinimalQuorvaleData(PF_InData* in_data, QuorvaleDataAccess& access);

// Full preparation: the minimal one, the instance's host identification (its effect index, layer and
// composition) and the node graph loaded from the stored records when they changed.
QuorvaleGlobalData* GetQuorvaleData(PF_InData* in_data, QuorvaleDataAccess& access);
