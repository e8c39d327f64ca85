/*
 * Walks the host's installed effects once and keeps the keys of those whose match names belong to
 * this plug-in. The form that takes a basic suite only builds a suite handler and passes it to the
 * other. The found flag is set when the main effect and a full count of controls matches have been
 * seen, and an effect that was not met keeps key 0.
 */
#include "plugin_shell/IdentityVariables.h"

#include <cstring>

// The position in this list is the kind, which also indexes the controls entries of the table, so
// reordering names moves keys to other kinds.
const char* const kQuorvaleControlsMatchNames[kIdentityControlsKinds] = {
    "KM_Qorvle_cntrls_emitter_1",     "KM_Qorvle_cntrls_particle_1",   "KM_Qorvle_cntrls_air_1",
    "KM_Qorvle_cntrls_space_1",       "KM_Qorvle_cntrls_transform_1",  "KM_Qorvle_cntrls_lights_1",
    "KM_Qorvle_cntrls_model_1",       "KM_Qorvle_cntrls_material_1",   "KM_Qorvle_cntrls_splitter_1",
    "KM_Qorvle_cntrls_override_1",    "KM_Qorvle_cntrls_uigroups_1",   "KM_Qorvle_cntrls_modeldeform_1",
    "KM_Qorvle_cntrls_phys_params_1", "KM_Qorvle_cntrls_phys_forces_1"};

A_Err GetKey(AEGP_SuiteHandler& suites, IdentityVariables& ids) {
    // Clear the keys; the names stay.
    ids.foundAll = 0;
    // Clearing comes before the suite is requested, so a throw for a missing suite leaves no old
    // key behind.
    ids.mainKey = 0;
    for (IdentityControlsEntry& entry : ids.controls) {
        entry.installedKey = 0;
    }

    AEGP_EffectSuite2* effects = suites.EffectSuite2();
    A_long count = 0;
    A_Err err = effects->AEGP_GetNumInstalledEffects(&count);
    AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE;
    int matched = 0;
    for (A_long i = 0; err == 0 && i < count; ++i) {
        // The key is both input and output: NONE asks for the first effect, then each key leads to
        // the next.
        err = effects->AEGP_GetNextInstalledEffect(key, &key);
        if (err != 0) {
            break;
        }
        char name[AEGP_MAX_EFFECT_MATCH_NAME_SIZE + 1] = {};
        err = effects->AEGP_GetEffectMatchName(key, name);
        if (err != 0) {
            break;
        }
        if (std::strcmp(name, kQuorvaleMainMatchName) == 0) {
            ids.mainKey = static_cast<int32_t>(key);
        } else {
            for (int kind = 0; kind < kIdentityControlsKinds; ++kind) {
                if (std::strcmp(name, kQuorvaleControlsMatchNames[kind]) == 0) {
                    IdentityControlsEntry& entry = ids.controls[kind];
                    entry.installedKey = static_cast<int32_t>(key);
                    std::strncpy(entry.matchName, name, kIdentityMatchNameSize - 1);
                    entry.matchName[kIdentityMatchNameSize - 1] = '\0';
                    ++matched;
                    break;
                }
            }
        }
        // Testing after each effect lets the walk end early once everything is found.
        if (matched >= kIdentityControlsKinds && ids.mainKey != 0) {
            ids.foundAll = 1;
            break;
        }
    }
    return err;
}

A_Err GetKey(const SPBasicSuite* basic, IdentityVariables& ids) {
    AEGP_SuiteHandler suites(basic);
    return GetKey(suites, ids);
}
