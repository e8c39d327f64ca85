// A host with the system's plug-ins and the controls tests' own: a layer that holds the main effect,
// the sender probe and controls effects, and helpers that send messages with the main effect's sender
// code and read the host's view of an instance.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/sequence/GR_AE_SeqData.h"
#include "host/src/host.h"
#include "tests/controls_effect/plugins/controls_probe.h"
#include "tests/support/host_layer_fixture.h"

class ControlsHostFixture : public test_support::HostLayerFixture {
protected:
    void SetUp() override { Start(); }

    void Start(host::Host::Options options = {}) {
        options.record_calls = true;
        MakeHost(options);
        std::string error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_CONTROLS_TEST_DIR, &error), 2) << error;
        ASSERT_GE(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        AddCompAndLayer(8, 4, 25, 2);
        main = Apply("KM Quorvale_effect_0_6");
        probe = Apply("QRV Controls Sender Probe");
    }

    // One record from the probe to `to`: command, value, temporary, and either `payload` as the buffer
    // (size = its length) or a buffer of `size` bytes filled with 0xEE.
    ControlsProbeDrive Send(host::EffectInstance& to, std::int32_t command, std::uint64_t value = 0,
                            const std::string& payload = "", bool temporary = false, std::int32_t size = -1) {
        ControlsProbeDrive d;
        d.op = kControlsProbeRecord;
        d.target = IndexOf(&to);
        d.command = command;
        d.value = value;
        d.temporary = temporary ? 1 : 0;
        if (size < 0) {
            std::memcpy(d.buffer, payload.data(), payload.size());
            d.size = std::int32_t(payload.size());
            d.bufferBytes = payload.empty() ? 0 : d.size;
        } else {
            std::memset(d.buffer, 0xEE, sizeof d.buffer);
            d.size = size;
            d.bufferBytes = int(sizeof d.buffer);
        }
        EXPECT_EQ(h->cmdCompletelyGeneral(*probe, &d), PF_Err_NONE);
        EXPECT_EQ(d.done, 1);
        EXPECT_EQ(d.error, 0);
        return d;
    }

    // The sender's block getter (size, then copy): the bytes and the answered state number.
    std::string GetBlock(host::EffectInstance& to, bool ui, std::uint64_t* state = nullptr) {
        ControlsProbeDrive d;
        d.op = ui ? kControlsProbeGetUIData : kControlsProbeGetData;
        d.target = IndexOf(&to);
        EXPECT_EQ(h->cmdCompletelyGeneral(*probe, &d), PF_Err_NONE);
        EXPECT_EQ(d.done, 1);
        if (state != nullptr)
            *state = d.resultValue;
        return std::string(reinterpret_cast<const char*>(d.buffer), std::size_t(std::max(d.resultSize, 0)));
    }

    std::uint64_t GetUID(host::EffectInstance& to) {
        ControlsProbeDrive d = Send(to, kTalkGetUID, 0, "", false, 8);
        EXPECT_EQ(d.resultSize, 8);
        std::uint64_t uid = 0;
        std::memcpy(&uid, d.buffer, sizeof uid);
        return uid;
    }
    void SetUID(host::EffectInstance& to, std::uint64_t uid, bool temporary = false) {
        Send(to, kTalkSetUID, 0, std::string(reinterpret_cast<const char*>(&uid), sizeof uid), temporary);
    }
    void SetData(host::EffectInstance& to, const std::string& bytes, std::uint64_t state,
                 bool temporary = false) {
        Send(to, kTalkSetData, state, bytes, temporary);
    }
    void SetUIData(host::EffectInstance& to, const std::string& bytes, std::uint64_t state,
                   bool temporary = false) {
        Send(to, kTalkSetUIData, state, bytes, temporary);
    }

    // The undo entry held by parameter `index`: its state number and payload.
    std::pair<std::uint64_t, std::string> UndoEntry(host::EffectInstance& e, int index) {
        bool owned = false;
        host::Value v = h->streamValueAt(e, index, 0, &owned);
        std::vector<std::uint8_t> bytes = h->handleBytes(v.arb);
        if (owned)
            h->arbDispose(*e.plugin, index, v.arb);
        GRFX_ArbBlockView view;
        EXPECT_EQ(GRFX_ReadArbBlock(bytes.data(), bytes.size(), &view), GRFX_ArbCheck::ok);
        return {view.header.uid, std::string(reinterpret_cast<const char*>(view.payload), view.length)};
    }

    bool Hidden(const host::EffectInstance& e, int index) const {
        return (e.streams[std::size_t(index)].dyn_flags & AEGP_DynStreamFlag_HIDDEN) != 0;
    }
    void SetHidden(host::EffectInstance& e, int index, bool hidden) {
        A_long& flags = e.streams[std::size_t(index)].dyn_flags;
        flags = hidden ? (flags | AEGP_DynStreamFlag_HIDDEN) : (flags & ~A_long(AEGP_DynStreamFlag_HIDDEN));
    }

    std::size_t CallIndex(const std::string& name, std::size_t from = 0) const {
        for (std::size_t i = from; i < h->calls.size(); ++i)
            if (h->calls[i].name == name)
                return i;
        return std::string::npos;
    }

    static constexpr std::size_t kPayloadAt = kGR_AE_SeqDataHeaderSize + GRFX_ARB_HEADER_SIZE;

    // The flattened session payload of the instance, as the host's flatten hands it over; the
    // instance is set up again from it.
    std::vector<std::uint8_t> FlatPayload(host::EffectInstance& e) {
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(h->flatSequenceData(e, &bytes), PF_Err_NONE);
        EXPECT_GT(bytes.size(), kPayloadAt);
        return std::vector<std::uint8_t>(bytes.begin() + std::ptrdiff_t(kPayloadAt), bytes.end());
    }

    // Flattens the instance, lets `edit` change the payload, and sets it up again from the result.
    template <class Edit> void ResetupWithEditedPayload(host::EffectInstance& e, Edit edit) {
        PF_Handle flat = nullptr;
        ASSERT_EQ(h->cmdSequenceFlatten(e, &flat), PF_Err_NONE);
        std::vector<std::uint8_t> bytes = h->handleBytes(flat);
        h->disposePFHandle(flat);
        ASSERT_GT(bytes.size(), kPayloadAt);
        edit(bytes.data() + kPayloadAt, bytes.size() - kPayloadAt);
        EXPECT_EQ(h->cmdSequenceResetup(e, h->handleFromBytes(bytes)), PF_Err_NONE);
    }

    host::EffectInstance* main = nullptr;
    host::EffectInstance* probe = nullptr;
};
