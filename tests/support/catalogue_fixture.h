// A host with the system's plug-ins: one layer holding the main effect, and helpers that apply the
// real controls builds, give them identities by message and run the graph layer's code with an
// instance global data bound to the host's basic suite.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "host/src/host.h"
#include "tests/support/host_layer_fixture.h"

inline constexpr const char* kEmitterControls = "KM_Qorvle_cntrls_emitter_1";
inline constexpr const char* kParticleControls = "KM_Qorvle_cntrls_particle_1";
inline constexpr const char* kTransformControls = "KM_Qorvle_cntrls_transform_1";
inline constexpr const char* kMainMatch = kQuorvaleMainMatchName;

class CatalogueHost : public test_support::HostLayerFixture {
protected:
    void SetUp() override { Start(); }

    void Start(host::Host::Options options = {}) {
        MakeHost(options);
        std::string error;
        ASSERT_GE(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        AddCompAndLayer(16, 8, 24, 2);
        main = Apply(kMainMatch);

        data = std::make_unique<QuorvaleGlobalData>();
        data->host.pica_basicP = h->basicSuite();
        data->host.layer = reinterpret_cast<AEGP_LayerH>(layer);
        data->host.comp = reinterpret_cast<AEGP_CompH>(comp);
        data->host.timeScale = 2400;
        data->host.effectIndex = IndexOf(main);
        // The key table as global setup fills it: the fourteen controls kinds in their order.
        static const char* const kNames[kIdentityControlsKinds] = {
            "KM_Qorvle_cntrls_emitter_1",     "KM_Qorvle_cntrls_particle_1",
            "KM_Qorvle_cntrls_air_1",         "KM_Qorvle_cntrls_space_1",
            "KM_Qorvle_cntrls_transform_1",   "KM_Qorvle_cntrls_lights_1",
            "KM_Qorvle_cntrls_model_1",       "KM_Qorvle_cntrls_material_1",
            "KM_Qorvle_cntrls_splitter_1",    "KM_Qorvle_cntrls_override_1",
            "KM_Qorvle_cntrls_uigroups_1",    "KM_Qorvle_cntrls_modeldeform_1",
            "KM_Qorvle_cntrls_phys_params_1", "KM_Qorvle_cntrls_phys_forces_1"};
        std::memset(&data->host.identity, 0, sizeof data->host.identity);
        for (int i = 0; i < kIdentityControlsKinds; ++i) {
            std::strncpy(data->host.identity.controls[i].matchName, kNames[i], kIdentityMatchNameSize - 1);
            if (host::Plugin* p = h->findPlugin(kNames[i]))
                data->host.identity.controls[i].installedKey = p->key;
        }
        if (host::Plugin* p = h->findPlugin(kMainMatch))
            data->host.identity.mainKey = p->key;
    }

    void TearDown() override {
        data.reset();
        HostLayerFixture::TearDown();
    }

    host::EffectInstance* Duplicate(host::EffectInstance* e) {
        host::EffectInstance* copy = nullptr;
        EXPECT_EQ(h->duplicateEffect(*e, &copy), PF_Err_NONE);
        return copy;
    }

    // The host's instance behind an effect reference the graph code holds.
    host::EffectInstance* InstanceOf(AEGP_EffectRefH ref) {
        GR_AE_EffectIdentifier id;
        if (id.GetShallowIdentification(ref, data->host.layer, h->basicSuite()) != A_Err(0) ||
            id.effectIndex < 0 || std::size_t(id.effectIndex) >= layer->effects.size())
            return nullptr;
        return layer->effects[std::size_t(id.effectIndex)].get();
    }

    // Runs `fn` with a reference to the layer's effect `e`, released afterwards.
    template <class F> void WithRef(host::EffectInstance* e, F fn) {
        GR_AE_EffectObj obj(h->basicSuite());
        ASSERT_EQ(obj.GetFromLayer(data->host.layer, IndexOf(e)), A_Err(0));
        fn(obj.Effect());
    }

    // The identity a node gives its controls effect: UID, node record and box record, committed.
    void Identify(host::EffectInstance* e, std::uint64_t uid, std::uint64_t dataState,
                  std::uint64_t uiState) {
        WithRef(e, [&](AEGP_EffectRefH ref) {
            SetControlsEffectUID(ref, data.get(), uid, false);
            const std::string node = "NodeRecord" + std::to_string(uid);
            const std::string box = "BoxRecord" + std::to_string(uid);
            SetControlsEffectData(ref, data.get(), node.c_str(), std::int32_t(node.size() + 1), dataState,
                                  false);
            SetControlsEffectUIData(ref, data.get(), box.c_str(), std::int32_t(box.size() + 1), uiState,
                                    false);
        });
    }

    host::EffectInstance* main = nullptr;
    std::unique_ptr<QuorvaleGlobalData> data;
};
