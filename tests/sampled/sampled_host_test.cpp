// The data handlers and the sampled parameters on a real particle controls effect in the host layer:
// graphs, texts and layers written into its streams with their stored bytes, read back, and the
// sampled parameters reading the host only when a parameter is animated.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/json/GRFX_JsonItem.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "tests/support/catalogue_fixture.h"

namespace {

// Parameter indices of the particle controls build.
constexpr int kColorGradient = 20;
constexpr int kSizeOverLife = 27;
constexpr int kStartingWith = 32;
constexpr int kSpeedX = 37;
constexpr int kSpeedY = 38;
constexpr int kSpeedZ = 39;
constexpr int kTextureLayer = 47;

class SampledHost : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        particle = Apply(kParticleControls);
        ASSERT_NE(particle, nullptr);
    }

    template <class F> void WithStream(int index, F fn) {
        WithRef(particle, [&](AEGP_EffectRefH ref) {
            AEGP_SuiteHandler suites(h->basicSuite());
            AEGP_StreamRefH stream = nullptr;
            ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, ref, index, &stream),
                      A_Err(0));
            fn(stream);
            suites.StreamSuite9()->AEGP_DisposeStream(stream);
        });
    }

    // The bytes of an arbitrary-data stream's value.
    std::vector<std::uint8_t> HostBytes(int index) {
        bool owned = false;
        host::Value v = h->streamValueAt(*particle, index, 0, &owned);
        std::vector<std::uint8_t> bytes = h->handleBytes(v.arb);
        if (owned)
            h->arbDispose(*particle->plugin, index, v.arb);
        return bytes;
    }

    std::uint64_t UIDOf(const std::vector<std::uint8_t>& block) {
        GRFX_ArbBlockView view;
        EXPECT_EQ(GRFX_ReadArbBlock(block.data(), block.size(), &view), GRFX_ArbCheck::ok);
        return view.header.uid;
    }

    // Writes with the handler, checks the host's bytes against the handler's block under the unique
    // number the write gave, and reads the value back into `back`.
    void RoundTrip(ArbDataHandlerBase& handler, ArbDataHandlerBase& back, int index) {
        WithStream(index, [&](AEGP_StreamRefH stream) {
            ASSERT_EQ(handler.SetParamValue(stream, 0, h->basicSuite()), A_Err(0));
            const std::vector<std::uint8_t> stored = HostBytes(index);
            const std::uint64_t uid = UIDOf(stored);
            EXPECT_NE(uid, 0u);
            EXPECT_EQ(stored, handler.StoredBlock(uid));
            // Every write has a fresh unique number.
            ASSERT_EQ(handler.SetParamValue(stream, 0, h->basicSuite()), A_Err(0));
            EXPECT_NE(UIDOf(HostBytes(index)), uid);
            ASSERT_EQ(back.GetParamValue(stream, A_Time{0, 1}, 0, h->basicSuite()), A_Err(0));
        });
    }

    // Links `controls` to the particle controls effect for the test's scope.
    void Link(ExternalControls& controls) {
        effectObj = std::make_unique<GR_AE_EffectObj>(h->basicSuite());
        ASSERT_EQ(effectObj->GetFromLayer(data->host.layer, IndexOf(particle)), A_Err(0));
        controls.SetExternalRef(effectObj->Effect(), data.get());
    }

    ExternalParam* Sampled(ExternalControls& controls, int index) {
        ExternalParam* p = controls.AddParam(index);
        EXPECT_EQ(p->GetRef(data.get()), A_Err(0));
        p->CacheNonVaryValues(0, 2, 25, data.get());
        return p;
    }

    // Whether `fn` reads a stream value from the host: a one-shot failure is armed for the read and
    // is still armed afterwards when no read came (it is then taken back).
    template <class F> bool ReadsHost(F fn) {
        h->inject["AEGP_GetNewStreamValue"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
        fn();
        const bool read = h->inject.count("AEGP_GetNewStreamValue") == 0;
        h->inject.erase("AEGP_GetNewStreamValue");
        return read;
    }

    host::EffectInstance* particle = nullptr;
    std::unique_ptr<GR_AE_EffectObj> effectObj;
};

TEST_F(SampledHost, GraphsAndTextsThroughTheStreams) {
    LineGraphDataHandler line, lineBack;
    line.mode = 0;
    line.MergePoint(0, 0.25f);
    line.MergePoint(1, 0.75f);
    RoundTrip(line, lineBack, kSizeOverLife);
    EXPECT_EQ(lineBack.Payload(), line.Payload());
    EXPECT_EQ(lineBack.count, 2);

    LineGraphDataHandler emptyLine, emptyBack;
    emptyBack.MergePoint(0.5f, 1);
    RoundTrip(emptyLine, emptyBack, kSizeOverLife);
    EXPECT_EQ(HostBytes(kSizeOverLife).size(), 72u);
    EXPECT_TRUE(emptyBack.points.empty());

    ColorGraphDataHandler colour, colourBack;
    colour.mode = 3;
    colour.entries = {{0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}};
    RoundTrip(colour, colourBack, kColorGradient);
    EXPECT_EQ(colourBack.Payload(), colour.Payload());
    EXPECT_EQ(colourBack.mode, 3);

    TextDataHandler text, textBack;
    text.text = "Solid";
    RoundTrip(text, textBack, kStartingWith);
    EXPECT_EQ(textBack.text, "Solid");
    EXPECT_EQ(HostBytes(kStartingWith).size(), 5u + 57);
}

// The controls effect's own default values read as graphs and the empty text.
TEST_F(SampledHost, DefaultValuesRead) {
    LineGraphDataHandler line;
    ColorGraphDataHandler colour;
    TextDataHandler text;
    text.text = "x";
    WithStream(kSizeOverLife, [&](AEGP_StreamRefH s) {
        EXPECT_EQ(line.GetParamValue(s, A_Time{0, 1}, 0, h->basicSuite()), A_Err(0));
    });
    WithStream(kColorGradient, [&](AEGP_StreamRefH s) {
        EXPECT_EQ(colour.GetParamValue(s, A_Time{0, 1}, 0, h->basicSuite()), A_Err(0));
    });
    WithStream(kStartingWith, [&](AEGP_StreamRefH s) {
        EXPECT_EQ(text.GetParamValue(s, A_Time{0, 1}, 0, h->basicSuite()), A_Err(0));
    });
    EXPECT_GE(line.count, 1);
    EXPECT_EQ(colour.count, 2);
    EXPECT_EQ(text.text, "");
    // The default colour graph runs from opaque black to opaque white.
    SimParamColorGraph gradient;
    gradient.BuildTable(colour.Value());
    EXPECT_EQ(gradient.table.front(), (GR_ARGB{1, 0, 0, 0}));
    EXPECT_EQ(gradient.table.back(), (GR_ARGB{1, 1, 1, 1}));
}

TEST_F(SampledHost, LayersThroughTheStream) {
    LayerDataHandler handler, back;
    handler.SetLayerId(layer->id);
    WithStream(kTextureLayer, [&](AEGP_StreamRefH s) {
        ASSERT_EQ(handler.SetParamValue(s, 0, h->basicSuite()), A_Err(0));
        EXPECT_EQ(h->streamValueAt(*particle, kTextureLayer, 0).layer_id, layer->id);
        ASSERT_EQ(back.GetParamValue(s, A_Time{0, 1}, 0, h->basicSuite()), A_Err(0));
        EXPECT_EQ(back.LayerId(), layer->id);
        // No layer: nothing is written, and the handler says so.
        LayerDataHandler none;
        const std::size_t changesBefore = h->undoStack().size();
        EXPECT_EQ(none.SetParamValue(s, 0, h->basicSuite()), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(h->streamValueAt(*particle, kTextureLayer, 0).layer_id, layer->id);
        EXPECT_EQ(h->undoStack().size(), changesBefore);
        // The origin handlers keep no value: writing changes nothing.
        OriginXYDataHandler origin;
        EXPECT_EQ(origin.SetParamValue(s, 0, h->basicSuite()), A_Err(0));
        EXPECT_EQ(h->streamValueAt(*particle, kTextureLayer, 0).layer_id, layer->id);
    });
}

// Graphs and texts sampled from the controls effect: no host read for a value that is not animated,
// a new table for a new value.
TEST_F(SampledHost, SampledGraphsReadTheHostOnlyWhenAnimated) {
    LineGraphDataHandler line;
    line.MergePoint(0, 0);
    line.MergePoint(1, 2);
    ColorGraphDataHandler colour;
    colour.entries = {{0, 0, 0, 0, 1}, {1, 1, 0, 0, 1}}; // opaque black to opaque red
    TextDataHandler text;
    text.text = "Solid";
    WithStream(kSizeOverLife,
               [&](AEGP_StreamRefH s) { ASSERT_EQ(line.SetParamValue(s, 0, h->basicSuite()), 0); });
    WithStream(kColorGradient,
               [&](AEGP_StreamRefH s) { ASSERT_EQ(colour.SetParamValue(s, 0, h->basicSuite()), 0); });
    WithStream(kStartingWith,
               [&](AEGP_StreamRefH s) { ASSERT_EQ(text.SetParamValue(s, 0, h->basicSuite()), 0); });

    ExternalControls controls;
    Link(controls);
    SimParamLineGraph size;
    size.param = Sampled(controls, kSizeOverLife);
    SimParamColorGraph gradient;
    gradient.param = Sampled(controls, kColorGradient);
    SimParamTextBox startingWith;
    startingWith.param = Sampled(controls, kStartingWith);
    EXPECT_FALSE(SimParamAnimated(size.param));

    EXPECT_FALSE(ReadsHost([&] {
        EXPECT_FLOAT_EQ(size.GetValueAtPhase(0.5f), 1);
        EXPECT_FLOAT_EQ(size.GetValueAtPhase(1.0f), 2);
        EXPECT_FLOAT_EQ(gradient.GetValueAtPhase(0.5f).r, 0.5f);
        EXPECT_EQ(startingWith.GetTextValue(1), "Solid");
    }));
    EXPECT_EQ(size.varying, 1);

    // A changed graph: the next sampling of the parameter gives it a new table.
    line.points[1].y = 4;
    WithStream(kSizeOverLife,
               [&](AEGP_StreamRefH s) { ASSERT_EQ(line.SetParamValue(s, 0, h->basicSuite()), 0); });
    EXPECT_FLOAT_EQ(size.GetValueAtPhase(0.5f), 1);
    size.param->CacheNonVaryValues(0, 2, 25, data.get());
    EXPECT_FLOAT_EQ(size.GetValueAtPhase(0.5f), 2);
}

// Plain values: static ones come from the stored value; a keyframed one is read for each time.
TEST_F(SampledHost, PlainValuesStaticAndKeyframed) {
    ASSERT_EQ(h->setParam(*particle, kSpeedX, host::Value{{5, 0, 0, 0}}), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*particle, kSpeedY, host::Value{{6, 0, 0, 0}}), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*particle, kSpeedZ, host::Value{{0, 0, 0, 0}}, 0.0), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*particle, kSpeedZ, host::Value{{10, 0, 0, 0}}, 1.0), PF_Err_NONE);

    ExternalControls controls;
    Link(controls);
    ExternalParam* x = Sampled(controls, kSpeedX);
    ExternalParam* y = Sampled(controls, kSpeedY);
    ExternalParam* z = Sampled(controls, kSpeedZ);
    EXPECT_FALSE(SimParamAnimated(x));
    EXPECT_TRUE(SimParamAnimated(z));

    SimParamGen3D still{x, y, nullptr};
    EXPECT_FALSE(ReadsHost([&] { EXPECT_EQ(still.GetValueAtTime(0.5f), (render::vec3{5, 6, 0})); }));

    SimParamGen3D moving{x, y, z};
    EXPECT_TRUE(ReadsHost([&] { moving.GetValueAtTime(0.25f); }));
    EXPECT_EQ(moving.GetValueAtTime(0.5f), (render::vec3{5, 6, 5}));
    EXPECT_EQ(moving.GetValueAtTime(1.0f), (render::vec3{5, 6, 10}));
}

// A write the host cannot take ends without changing the stream or leaving a handle behind.
TEST_F(SampledHost, FailedWritesLeaveTheStream) {
    TextDataHandler text;
    text.text = "Kept";
    WithStream(kStartingWith, [&](AEGP_StreamRefH s) {
        ASSERT_EQ(text.SetParamValue(s, 0, h->basicSuite()), A_Err(0));
        const std::vector<std::uint8_t> before = HostBytes(kStartingWith);
        const std::size_t live = h->memory().liveCount();
        TextDataHandler other;
        other.text = "Lost";
        h->memory().failAllocations(1);
        EXPECT_EQ(other.SetParamValue(s, 0, h->basicSuite()), PF_Err_OUT_OF_MEMORY);
        EXPECT_EQ(HostBytes(kStartingWith), before);
        h->setSuiteMissing(kAEGPStreamSuite);
        try {
            other.SetParamValue(s, 0, h->basicSuite());
            ADD_FAILURE() << "a missing suite ends the call";
        } catch (int err) {
            EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
        }
        h->setSuiteMissing(kAEGPStreamSuite, false);
        EXPECT_EQ(h->memory().liveCount(), live);
        EXPECT_EQ(HostBytes(kStartingWith), before);
    });
}

// A popup value by name: a known name is written, an unknown one writes nothing.
TEST_F(SampledHost, PopupByName) {
    constexpr int kShape = 7;
    PresetPopupParamValues popup;
    popup.AddParamData(1, "Circle");
    popup.AddParamData(2, "Rectangle");
    WithStream(kShape, [&](AEGP_StreamRefH s) {
        GRFX_JsonItem name;
        ASSERT_TRUE(name.Parse("\"Rectangle\""));
        ASSERT_TRUE(popup.SetDataWithJson(&name));
        ASSERT_EQ(popup.SetParamValue(s, 0, h->basicSuite()), A_Err(0));
        EXPECT_EQ(h->streamValueAt(*particle, kShape, 0).v[0], 2);
        ASSERT_TRUE(name.Parse("\"Hexagon\""));
        EXPECT_FALSE(popup.SetDataWithJson(&name));
        EXPECT_EQ(popup.SetParamValue(s, 0, h->basicSuite()), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(h->streamValueAt(*particle, kShape, 0).v[0], 2);
        PresetPopupParamValues back;
        ASSERT_EQ(back.GetParamValue(s, A_Time{0, 1}, 0, h->basicSuite()), A_Err(0));
        EXPECT_EQ(back.value, 2);
    });
}

// An emitter origin: a keyframed point and a static depth, cached ten times per second.
TEST_F(SampledHost, OriginCachedAndItsFirstChange) {
    constexpr int kOriginXY = 11;
    constexpr int kOriginZ = 12;
    host::EffectInstance* emitter = Apply(kEmitterControls);
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(h->setParam(*emitter, kOriginXY, host::Value{{0, 0, 0, 0}}, 0.0), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*emitter, kOriginXY, host::Value{{4, 8, 0, 0}}, 1.0), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*emitter, kOriginZ, host::Value{{5, 0, 0, 0}}), PF_Err_NONE);

    ExternalControls controls;
    effectObj = std::make_unique<GR_AE_EffectObj>(h->basicSuite());
    ASSERT_EQ(effectObj->GetFromLayer(data->host.layer, IndexOf(emitter)), A_Err(0));
    controls.SetExternalRef(effectObj->Effect(), data.get());
    SimParamPos3D origin{controls.AddParam(kOriginXY), controls.AddParam(kOriginZ)};
    ASSERT_EQ(origin.point->GetRef(data.get()), A_Err(0));
    ASSERT_EQ(origin.depth->GetRef(data.get()), A_Err(0));
    origin.ReCacheValues(0, 1, 10);
    EXPECT_EQ(origin.point->SampleCount(), 11);
    EXPECT_TRUE(SimParamAnimated(origin.point));
    EXPECT_FALSE(SimParamAnimated(origin.depth));

    const render::vec3 start = origin.GetExactValueAtTime(0);
    const render::vec3 step = origin.GetExactValueAtTime(0.1f);
    const render::vec3 end = origin.GetExactValueAtTime(1);
    EXPECT_NE(start, end);
    EXPECT_EQ(start.z, 5);
    const render::vec3 change = origin.GetFirstChangeValue();
    EXPECT_FLOAT_EQ(change.x, step.x - start.x);
    EXPECT_FLOAT_EQ(change.y, step.y - start.y);
    EXPECT_EQ(change.z, 0);
    EXPECT_EQ(origin.GetValueAtTime(1), end);
    const render::vec3 half = origin.GetInterValueAtTime(0.05f);
    EXPECT_NEAR(half.x, (start.x + step.x) / 2, 1e-4);
    EXPECT_NEAR(half.y, (start.y + step.y) / 2, 1e-4);
}

// A file path kept relative to the project file follows the project; the absolute form is the path
// as it was set.
TEST_F(SampledHost, FilePathFollowsTheProject) {
    constexpr int kFileName = 70; // the emitter's "File Name"
    host::EffectInstance* emitter = Apply(kEmitterControls);
    ASSERT_NE(emitter, nullptr);
    const std::filesystem::path folder =
        std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "sampled" / "moved";
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_EQ(h->save((folder / "project.json").string(), &error), PF_Err_NONE) << error;

    FilePathDataHandler handler;
    handler.filePath.path = "/before/models/rock.obj";
    handler.filePath.relativePath = "models/rock.obj";
    GR_AE_EffectObj obj(h->basicSuite());
    ASSERT_EQ(obj.GetFromLayer(data->host.layer, IndexOf(emitter)), A_Err(0));
    {
        AEGP_SuiteHandler suites(h->basicSuite());
        AEGP_StreamRefH stream = nullptr;
        ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, obj.Effect(), kFileName, &stream),
                  0);
        ASSERT_EQ(handler.SetParamValue(stream, 0, h->basicSuite()), A_Err(0));
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
    }

    ExternalControls controls;
    controls.SetExternalRef(obj.Effect(), data.get());
    SimParamFilePath path;
    path.param = Sampled(controls, kFileName);
    EXPECT_EQ(path.GetFilePath(0), (folder / "models" / "rock.obj").string());
    EXPECT_EQ(path.GetAbsoluteFilePath(0), "/before/models/rock.obj");
    EXPECT_FALSE(
        ReadsHost([&] { EXPECT_EQ(path.GetFilePath(0), (folder / "models" / "rock.obj").string()); }));
}

} // namespace
