/*
 * Mirrors a stored record into a hidden parameter of the calling effect and reads it back when the
 * host's undo has changed it. Both directions reach the parameter as a stream of the current
 * effect and carry the record as one flat block in a host handle. The state number inside the
 * block links the two: writing stores it, and reading compares it with the caller's number to tell
 * an older or newer record from the one already held. Locks, values and streams belong to the call
 * that took them and are given back before it returns.
 */
#include "Quorvale_panel/AE/link/QuorvaleUndoEntry.h"

#include <cstdio>
#include <cstring>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GR_GlobalMem.h"

void SetUndoEntry(PF_InData* in_data, PF_ParamIndex paramIndex, const void* data, std::int32_t length,
                  std::uint64_t state) {
    // A length of 0 with null data is valid: it records an empty payload that still carries its
    // state number.
    if (in_data == nullptr || length < 0 || (length > 0 && data == nullptr))
        return;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    PF_HandleSuite1* handles = suites.HandleSuite1();

    // The flat data block in a host handle.
    const std::size_t blockSize = GRFX_ArbBlockSize(static_cast<std::size_t>(length));
    // The block is larger than the payload because its header, which holds the state number, lies
    // in the same handle.
    PF_Handle block = handles->host_new_handle(blockSize);
    if (block == nullptr)
        return;
    void* bytes = handles->host_lock_handle(block);
    // The handle already exists here, so a failed lock has to dispose of it before leaving.
    if (bytes == nullptr) {
        handles->host_dispose_handle(block);
        return;
    }
    GRFX_WriteArbBlock(bytes, 0, state, data, static_cast<std::size_t>(length));

    // The calling effect's parameter takes the value; the host keeps its own copy.
    GR_AE_EffectObj self(in_data->pica_basicP);
    // A failure in here has no early return, so that control still reaches the unlock and dispose
    // below.
    if (self.GetCurrent(in_data) == A_Err(0) && self.Effect() != nullptr) {
        AEGP_StreamRefH stream = nullptr;
        if (suites.StreamSuite7()->AEGP_GetNewEffectStreamByIndex(0, self.Effect(), paramIndex, &stream) ==
                A_Err(0) &&
            stream != nullptr) {
            AEGP_StreamValue2 value{};
            value.streamH = stream;
            value.val.arbH = block;
            suites.StreamSuite7()->AEGP_SetStreamValue(0, stream, &value);
            suites.StreamSuite7()->AEGP_DisposeStream(stream);
        }
    }
    // The block must stay locked and alive until AEGP_SetStreamValue has returned.
    handles->host_unlock_handle(block);
    handles->host_dispose_handle(block);
}

bool GetUndoEntry(PF_InData* in_data, PF_ParamIndex paramIndex, void** data, std::int32_t* length,
                  GRFX_CrossMem* memory, std::uint64_t* state) {
    if (in_data == nullptr || state == nullptr)
        return false;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    GR_AE_EffectObj self(in_data->pica_basicP);
    if (self.GetCurrent(in_data) != A_Err(0) || self.Effect() == nullptr)
        return false;
    AEGP_StreamRefH stream = nullptr;
    if (suites.StreamSuite7()->AEGP_GetNewEffectStreamByIndex(0, self.Effect(), paramIndex, &stream) !=
            A_Err(0) ||
        stream == nullptr)
        return false;

    bool taken = false;
    AEGP_StreamValue2 value{};
    // The value is read at layer time 0, written as 0/1 because an A_Time needs a non-zero scale.
    const A_Time time{0, 1};
    if (suites.StreamSuite7()->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &time, false,
                                                      &value) == A_Err(0)) {
        PF_HandleSuite1* handles = suites.HandleSuite1();
        PF_Handle handle = value.val.arbH;
        const void* bytes = handle != nullptr ? handles->host_lock_handle(handle) : nullptr;
        if (bytes != nullptr) {
            // The value is stored data: only an intact inline block whose payload lies inside the
            // handle is taken over.
            GRFX_ArbBlockView view;
            const GRFX_ArbCheck check = GRFX_ReadArbBlock(
                bytes, static_cast<std::size_t>(handles->host_get_handle_size(handle)), &view);
            // The view's fields are read after this check alone, since a damaged block may give a
            // length or payload that does not fit the handle.
            if (check != GRFX_ArbCheck::ok) {
                std::fprintf(stderr, "Quorvale: undo entry of parameter %d ignored: %s\n", int(paramIndex),
                             GRFX_ArbCheckText(check));
            } else if (view.header.uid != 0 && view.header.uid != *state) {
                // With *state at 5 and a block numbered 7, the record is taken and *state becomes
                // 7. The next call finds 7 on both sides, frees nothing and returns false.
                if (data != nullptr && memory != nullptr) {
                    // The new block is made before the old one is freed, so a throwing allocation
                    // leaves the caller's block, length and state as they were.
                    GRFX_CrossMem fresh;
                    if (view.length > 0) {
                        try {
                            fresh = GR_Alloc(view.length);
                        } catch (...) {
                            // The exception passes the normal cleanup below, so the lock, the
                            // value and the stream are released here, last taken first.
                            handles->host_unlock_handle(handle);
                            suites.StreamSuite7()->AEGP_DisposeStreamValue(&value);
                            suites.StreamSuite7()->AEGP_DisposeStream(stream);
                            throw;
                        }
                        std::memcpy(fresh.memP, view.payload, view.length);
                    }
                    // This also runs for an empty payload: the old block goes and the caller gets
                    // the default-constructed one.
                    GR_Free(*memory);
                    *memory = fresh;
                    *data = fresh.memP;
                }
                *state = view.header.uid;
                if (length != nullptr)
                    *length = static_cast<std::int32_t>(view.length);
                taken = true;
            }
            // The payload points into the locked handle, so unlocking has to wait until the copy
            // is done.
            handles->host_unlock_handle(handle);
        }
        suites.StreamSuite7()->AEGP_DisposeStreamValue(&value);
    }
    suites.StreamSuite7()->AEGP_DisposeStream(stream);
    return taken;
}
