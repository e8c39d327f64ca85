// Installed keys of the main effect and the controls kinds.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "plugin_shell/IdentityVariables.h"
#include "tests/support/fake_host.h"

namespace {

// Key of the installed effect with that match name in the fake host.
int32_t KeyOf(const FakeHost& host, const std::string& name) {
    for (std::size_t i = 0; i < host.installedEffects.size(); ++i) {
        if (host.installedEffects[i] == name) {
            return static_cast<int32_t>(100 + i);
        }
    }
    return 0;
}

IdentityVariables Dirty() {
    IdentityVariables ids;
    std::memset(&ids, 0x5A, sizeof ids);
    return ids;
}

} // namespace

TEST(GetKey, RecordsTheSevenDeliveredKindsAndLeavesTheRestAtZero) {
    FakeHost host;
    host.installedEffects = {"HOST Other",
                             "KM_Qorvle_cntrls_air_1",
                             "KM Quorvale_effect_0_6",
                             "KM_Qorvle_cntrls_transform_1",
                             "KM_Qorvle_cntrls_space_1",
                             "KM_Qorvle_cntrls_emitter_1",
                             "KM_Qorvle_cntrls_particle_1",
                             "KM_Qorvle_cntrls_modeldeform_1",
                             "KM_Qorvle_cntrls_phys_forces_1",
                             "KM_Other_2"};
    IdentityVariables ids = Dirty();
    EXPECT_EQ(GetKey(host.Basic(), ids), 0);

    EXPECT_EQ(ids.foundAll, 0);
    EXPECT_EQ(ids.mainKey, KeyOf(host, "KM Quorvale_effect_0_6"));
    const char* delivered[] = {"KM_Qorvle_cntrls_emitter_1",    "KM_Qorvle_cntrls_particle_1",
                               "KM_Qorvle_cntrls_air_1",        "KM_Qorvle_cntrls_space_1",
                               "KM_Qorvle_cntrls_transform_1",  "KM_Qorvle_cntrls_modeldeform_1",
                               "KM_Qorvle_cntrls_phys_forces_1"};
    for (int kind = 0; kind < kIdentityControlsKinds; ++kind) {
        const std::string name = kQuorvaleControlsMatchNames[kind];
        const bool installed =
            std::find(std::begin(delivered), std::end(delivered), name) != std::end(delivered);
        EXPECT_EQ(ids.controls[kind].installedKey, installed ? KeyOf(host, name) : 0) << name;
        if (installed) {
            EXPECT_STREQ(ids.controls[kind].matchName, name.c_str());
        }
    }
    EXPECT_EQ(host.Outstanding(kAEGPEffectSuite), 0);
}

TEST(GetKey, KindsAreKeptInTheirFixedOrder) {
    const char* expected[] = {
        "KM_Qorvle_cntrls_emitter_1",     "KM_Qorvle_cntrls_particle_1",   "KM_Qorvle_cntrls_air_1",
        "KM_Qorvle_cntrls_space_1",       "KM_Qorvle_cntrls_transform_1",  "KM_Qorvle_cntrls_lights_1",
        "KM_Qorvle_cntrls_model_1",       "KM_Qorvle_cntrls_material_1",   "KM_Qorvle_cntrls_splitter_1",
        "KM_Qorvle_cntrls_override_1",    "KM_Qorvle_cntrls_uigroups_1",   "KM_Qorvle_cntrls_modeldeform_1",
        "KM_Qorvle_cntrls_phys_params_1", "KM_Qorvle_cntrls_phys_forces_1"};
    for (int kind = 0; kind < kIdentityControlsKinds; ++kind) {
        EXPECT_STREQ(kQuorvaleControlsMatchNames[kind], expected[kind]);
    }
    EXPECT_STREQ(kQuorvaleControlsMatchNames[kIdentityTransform], "KM_Qorvle_cntrls_transform_1");
    EXPECT_STREQ(kQuorvaleControlsMatchNames[kIdentityPhysForces], "KM_Qorvle_cntrls_phys_forces_1");
}

TEST(GetKey, AllFifteenInstalledSetsTheFoundFlag) {
    FakeHost host;
    host.installedEffects.push_back("KM Quorvale_effect_0_6");
    for (const char* name : kQuorvaleControlsMatchNames) {
        host.installedEffects.push_back(name);
    }
    IdentityVariables ids = Dirty();
    EXPECT_EQ(GetKey(host.Basic(), ids), 0);
    EXPECT_EQ(ids.foundAll, 1);
    for (int kind = 0; kind < kIdentityControlsKinds; ++kind) {
        EXPECT_EQ(ids.controls[kind].installedKey, 101 + kind);
    }
}

TEST(GetKey, HostErrorEndsTheWalkAndLeavesTheFlagClear) {
    FakeHost host;
    host.installedEffects = {"KM Quorvale_effect_0_6"};
    host.effectSuiteError = PF_Err_OUT_OF_MEMORY;
    IdentityVariables ids = Dirty();
    EXPECT_EQ(GetKey(host.Basic(), ids), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(ids.foundAll, 0);
    EXPECT_EQ(ids.mainKey, 0);
    for (const IdentityControlsEntry& entry : ids.controls) {
        EXPECT_EQ(entry.installedKey, 0);
    }
}

TEST(GetKey, MissingEffectSuiteIsTheMissingSuiteError) {
    FakeHost host;
    host.missing.insert(kAEGPEffectSuite);
    IdentityVariables ids{};
    EXPECT_THROW(GetKey(host.Basic(), ids), int);
}
