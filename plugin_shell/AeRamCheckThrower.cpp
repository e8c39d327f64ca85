/*
 * Tries out a host allocation and gives it straight back; the overload taking a basic suite builds
 * a handler and delegates to the other.
 */
#include "plugin_shell/AeRamCheckThrower.h"

#include "framework/memory/GR_Exception.h"

void AeRamCheckThrower(uint32_t bytes, AEGP_SuiteHandler& suites, int32_t pluginID) {
    if (bytes == 0) {
        return;
    }
    AEGP_MemorySuite1* mem = suites.MemorySuite1();
    AEGP_MemHandle probe = nullptr;
    // The quiet flag stops the host from reporting a refusal itself.
    const A_Err err = mem->AEGP_NewMemHandle(pluginID, " ", bytes, AEGP_MemFlag_QUIET, &probe);
    if (err != 0 || probe == nullptr) {
        throw GR_EXCEPTION(GR_EXCEPTION_OUT_OF_MEMORY);
    }
    // Nothing stays reserved, so a later allocation of this size can still fail.
    mem->AEGP_FreeMemHandle(probe);
}

void AeRamCheckThrower(uint32_t bytes, const SPBasicSuite* basic, int32_t pluginID) {
    if (bytes == 0) {
        return;
    }
    try {
        AEGP_SuiteHandler suites(basic);
        AeRamCheckThrower(bytes, suites, pluginID);
    } catch (...) {
        throw GR_EXCEPTION(GR_EXCEPTION_OUT_OF_MEMORY);
    }
}
