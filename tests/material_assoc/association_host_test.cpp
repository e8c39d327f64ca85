// On the host layer: the association written into and read from a parameter stream (fresh block
// numbers, damaged values refused), carried by a preset from one controls effect to another, and a
// material node's controls loaded on the material stand-in (whose table tests/effect checks).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/link/QuorvaleIdentityTable.h"
#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/json/GRFX_JsonItem.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/MaterialAssociationData.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "nodes/data_handlers/PresetPeripherals.h"
#include "tests/support/catalogue_fixture.h"

namespace {

// Drives the association handler through real parameter streams of a small test effect, and a
// material node through its controls effect. The fixture loads the plugins and registers the node
// classes; Read and Write then borrow a stream for one call and hand back the handler's error
// code. The stream tests write with one handler and read with another, so what they compare has
// passed through the host. The material test instead follows a node from creation through set-up
// to clean-up and looks at its record in between.
constexpr const char* kAssociationBuild = "QRV Association Test Build";
constexpr const char* kMaterialControls = "KM_Qorvle_cntrls_material_1";
// Index of the "Material Association" row in association_test_build.cpp. It has to move with that
// row, or the handler would be pointed at another parameter.
constexpr PF_ParamIndex kAssociationParam = 8;

MeshAssociationData Mesh(const std::string& name, std::uint64_t uid, const std::string& node) {
    MeshAssociationData m;
    m.meshName = name;
    m.materialUID = uid;
    m.materialNodeName = node;
    return m;
}

// Copies the meshes into a plain vector so that one EXPECT_EQ compares count, order and contents.
std::vector<MeshAssociationData> Meshes(const MaterialAssociationDataSet& set) {
    return {set.meshes.begin(), set.meshes.end()};
}

class AssociationHost : public CatalogueHost {
protected:
    void SetUp() override {
        Start();
        std::string error;
        ASSERT_GE(h->loadPlugins(QUORVALE_STANDIN_DIR, &error), 1) << error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_ASSOC_TEST_DIR, &error), 1) << error;
        if (host::Plugin* p = h->findPlugin(kMaterialControls))
            data->host.identity.controls[kIdentityMaterial].installedKey = p->key;
        RegisterNodeKindClasses();
    }

    // Runs `fn` with the stream of the effect's association parameter.
    template <class F> void WithStream(host::EffectInstance* e, F fn) {
        WithRef(e, [&](AEGP_EffectRefH ref) {
            AEGP_SuiteHandler suites(h->basicSuite());
            AEGP_StreamRefH stream = nullptr;
            // A failed ASSERT leaves only this lambda: fn is not run, and Read or Write returns
            // its initial 0. The failure is still recorded for the test.
            ASSERT_EQ(
                suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, ref, kAssociationParam, &stream),
                A_Err(0));
            // The stream is only lent to fn, which must neither keep nor dispose of it. An ASSERT
            // that fails inside fn returns from fn alone, so the disposal below still takes place.
            fn(stream);
            suites.StreamSuite9()->AEGP_DisposeStream(stream);
        });
    }

    // Reads at time zero, given as 0 over a scale of 1.
    A_Err Read(host::EffectInstance* e, MaterialAssociationDataHandler& handler) {
        A_Err err = A_Err(0);
        WithStream(e, [&](AEGP_StreamRefH s) {
            err = handler.GetParamValue(s, A_Time{0, 1}, 0, h->basicSuite());
        });
        return err;
    }

    // The handler is not const because a successful write leaves the new block's number in its
    // blockUID, which the tests compare with what they read back.
    A_Err Write(host::EffectInstance* e, MaterialAssociationDataHandler& handler) {
        A_Err err = A_Err(0);
        WithStream(e, [&](AEGP_StreamRefH s) { err = handler.SetParamValue(s, 0, h->basicSuite()); });
        return err;
    }
};

TEST_F(AssociationHost, WrittenBlocksReadBackWithTheirNumbers) {
    host::EffectInstance* e = Apply(kAssociationBuild);
    ASSERT_NE(e, nullptr);
    // The parameter's default value: no payload, three new sets.
    MaterialAssociationDataHandler fresh;
    ASSERT_EQ(Read(e, fresh), A_Err(0));
    for (const MaterialAssociationDataSet& set : fresh.sets)
        EXPECT_TRUE(set.meshes.empty());

    MaterialAssociationDataHandler written;
    written.sets[0].meshes = {Mesh("Body", 11, "Red"), Mesh("Glass", 12, "Blue")};
    written.sets[1].defaultValues = 0;
    ASSERT_EQ(Write(e, written), A_Err(0));
    const std::uint64_t first = written.blockUID;
    EXPECT_NE(first, 0u);
    // A separate handler does the reading, so equal contents cannot be left over from the one that
    // wrote.
    MaterialAssociationDataHandler read;
    ASSERT_EQ(Read(e, read), A_Err(0));
    EXPECT_EQ(read.blockUID, first);
    EXPECT_EQ(Meshes(read.sets[0]), Meshes(written.sets[0]));
    EXPECT_EQ(read.sets[1].defaultValues, 0);

    // Every write is a new block with a new number.
    ASSERT_EQ(Write(e, written), A_Err(0));
    // The contents did not change between the two writes, so the number cannot be derived from the
    // payload alone.
    EXPECT_NE(written.blockUID, first);
    ASSERT_EQ(Read(e, read), A_Err(0));
    EXPECT_EQ(read.blockUID, written.blockUID);
}

TEST_F(AssociationHost, DamagedStoredValueRefused) {
    host::EffectInstance* e = Apply(kAssociationBuild);
    ASSERT_NE(e, nullptr);
    const std::vector<unsigned char> payload = {3, 0, 0, 0, 1, 5, 0, 0, 0};
    std::vector<unsigned char> block(GRFX_ArbBlockSize(payload.size()));
    // The wrapper is built by the usual writer around a bad payload, and the block is then stored
    // directly, without going through the handler's own write.
    GRFX_WriteArbBlock(block.data(), 0, 77, payload.data(), payload.size());
    WithStream(e, [&](AEGP_StreamRefH s) {
        ASSERT_EQ(SetStreamArbBlock(s, 0, h->basicSuite(), block, A_Time{0, 1}), A_Err(0));
    });
    MaterialAssociationDataHandler read;
    // This mesh is there to be lost: finding the set empty afterwards shows that a refused read
    // clears what the handler held.
    read.sets[0].meshes = {Mesh("Held", 1, "")};
    EXPECT_EQ(Read(e, read), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(read.blockUID, 0u);
    EXPECT_TRUE(read.sets[0].meshes.empty());
}

// A preset written from one controls effect and applied to another carries the whole association,
// UIDs included.
TEST_F(AssociationHost, PresetCarriesTheAssociation) {
    host::EffectInstance* from = Apply(kAssociationBuild);
    host::EffectInstance* to = Apply(kAssociationBuild);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    MaterialAssociationDataHandler written;
    // The first UID is 2^64 - 1. A double holds whole numbers exactly only up to 2^53 and would
    // round it to 18446744073709551616, so a loss of precision on the way would show.
    written.sets[2].meshes = {Mesh("Front", 18446744073709551615ull, "Chrome"), Mesh("Back", 0, "None")};
    written.sets[2].meshes[1].switchedOn = 0;
    ASSERT_EQ(Write(from, written), A_Err(0));

    std::string text;
    WithRef(from, [&](AEGP_EffectRefH ref) {
        PresetEffectHandler presets(ref, h->basicSuite());
        presets.AddParamData(kAssociationParam, "material_association", new MaterialAssociationDataHandler);
        // The caller owns the returned entry. Only its text leaves this block, so the second
        // effect gets nothing from the first except the JSON string.
        std::unique_ptr<GRFX_JsonItem> entry(presets.ProcessPresetParam(kAssociationParam));
        ASSERT_NE(entry, nullptr);
        entry->Stringify(&text);
    });
    // The quotes are part of the search: the UID has to be written as a JSON string, not as a
    // number.
    EXPECT_NE(text.find("\"18446744073709551615\""), std::string::npos) << text;
    GRFX_JsonItem parsed;
    ASSERT_TRUE(parsed.Parse(text));
    WithRef(to, [&](AEGP_EffectRefH ref) {
        PresetEffectHandler presets(ref, h->basicSuite());
        // The receiving side registers an empty handler under the same index and name before
        // processing the entry, so the meshes read back below must come from the text.
        presets.AddParamData(kAssociationParam, "material_association", new MaterialAssociationDataHandler);
        presets.ProcessPresetParam(&parsed);
    });
    MaterialAssociationDataHandler read;
    ASSERT_EQ(Read(to, read), A_Err(0));
    EXPECT_EQ(Meshes(read.sets[2]), Meshes(written.sets[2]));
    // Applying the preset is a write of its own, so the contents match while the block number
    // differs.
    EXPECT_NE(read.blockUID, written.blockUID);
}

// A new material node applies the stand-in as its controls effect, and simulation set-up reads every
// registered parameter into its record: white, fully diffuse, no maps, material number 0.
TEST_F(AssociationHost, MaterialNodeControlsLoadOnTheStandIn) {
    auto material = std::make_unique<MaterialNode>(data.get());
    material->SetGlobalDataPointer(static_cast<KM_GlobalData*>(data.get()));
    material->SetupNewNode();
    // Counted beforehand so that the check below shows exactly one effect being added to the
    // layer.
    const std::size_t before = layer->effects.size();
    material->AddExternalControls(nullptr);
    ASSERT_EQ(layer->effects.size(), before + 1);
    EXPECT_EQ(layer->effects.back()->plugin->match_name, kMaterialControls);

    material->GeneralSetup();
    // Cleared by hand so that the 1 expected below can only have been set by SimulationSetup.
    material->materialRecord.active = 0;
    material->SimulationSetup();
    EXPECT_EQ(material->materialRecord.active, 1);
    for (std::size_t i = 0; i < material->externalControls.ParamCount(); ++i) {
        // A parameter may stay unlinked only if its kind is unsupported.
        const ExternalParam* param = material->externalControls.Param(i);
        EXPECT_TRUE(param->IsLinked() || param->Kind() == kExternalUnsupported) << i;
    }
    const SimMaterialData& r = material->materialRecord;
    // One float column serves three kinds of value. The small whole numbers used here are exact in
    // a float, so EXPECT_EQ needs no tolerance.
    const struct {
        const char* name;
        const ExternalParam* param;
        std::int32_t kind;
        float number; // number, popup or layer id
    } values[] = {
        {"material type", r.materialType, kExternalPopup, 1},
        {"material number", r.materialIdNumber, kExternalNumber, 0},
        {"diffuse amount", r.diffuseAmount, kExternalNumber, 100},
        {"ambient amount", r.furtherSetting10, kExternalNumber, 0},
        {"mix amount", r.diffuseMixAmount, kExternalNumber, 0},
        {"diffuse map", r.diffuseMapLayer, kExternalLayer, 0},
        {"diffuse map opacity", r.diffuseMapOpacity, kExternalNumber, 100},
        {"gloss amount", r.furtherSetting17, kExternalNumber, 0},
        {"gloss map", r.glossMapLayer, kExternalLayer, 0},
        {"reflection amount", r.furtherSetting21, kExternalNumber, 0},
        {"reflection map", r.reflectionMapLayer, kExternalLayer, 0},
        {"bump amount", r.furtherSetting25, kExternalNumber, 100},
        {"bump map", r.bumpMapLayer, kExternalLayer, 0},
        {"transparent opacity", r.transparentOpacity, kExternalNumber, 100},
        {"transparent mix", r.transparentMix, kExternalNumber, 0},
        {"texture time", r.textureTime, kExternalPopup, 1},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.name);
        ASSERT_NE(v.param, nullptr);
        EXPECT_EQ(v.param->Kind(), v.kind);
        // The expected kind picks the accessor: "material type" is a popup, so Popup() is read and
        // its 1 compared as 1.0f, while a map row compares a layer id of 0.
        const float got = v.kind == kExternalPopup   ? float(v.param->Popup())
                          : v.kind == kExternalLayer ? float(v.param->LayerID())
                                                     : v.param->Number();
        EXPECT_EQ(got, v.number);
    }
    ASSERT_NE(r.diffuseColour, nullptr);
    ASSERT_EQ(r.diffuseColour->Kind(), kExternalColour);
    // All four components must be 1, which is the white named above; the colour is checked apart
    // because it does not fit the table's single number.
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(r.diffuseColour->Colour()[c], 1.0f) << c;
    // Undoes the two set-up calls in reverse order, after the last look at the record.
    material->SimulationCleanup();
    material->GeneralSetdown();
}

} // namespace
