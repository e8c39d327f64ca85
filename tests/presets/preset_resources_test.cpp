// Files a preset collects: a file parameter's path alone, or every file of its numbered OBJ sequence,
// each once, in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "tests/presets/preset_test_handler.h"
#include "tests/presets/presets_fixture.h"

namespace {

constexpr int kEmitterFileName = kEmitterParamFileName;
constexpr int kEmitterSequence = kEmitterParamLoadSequence;

class PresetResources : public PresetsHost {
protected:
    void SetUp() override {
        PresetsHost::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = (std::filesystem::temp_directory_path() /
               ("quorvale_presets_" + std::to_string(::getpid()) + "_" + info->name()))
                  .string();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir);
        for (const char* name :
             {"walk_0001.obj", "walk_0007.obj", "walk_0123.obj", "walk_7.obj", "walk_00a1.obj",
              "walk_0002.OBJ", "walk_0003.obj.bak", "walker_01.obj", "run_0001.obj", "walk_12345.obj"})
            std::ofstream(dir + "/" + name) << "v 0 0 0\n";
        std::filesystem::create_directories(dir + "/walk_0009.obj");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        PresetsHost::TearDown();
    }

    // The test build's handler with `path` in its file parameter and the sequence switch set.
    std::unique_ptr<TestBuildPresetHandler> WithFile(const std::string& path, bool sequence) {
        EXPECT_EQ(h->setParam(*effect, kTestSequence, host::Value{{sequence ? 1.0 : 0.0, 0, 0, 0}}),
                  PF_Err_NONE);
        auto handler = Bind<TestBuildPresetHandler>(effect);
        auto* file = dynamic_cast<FilePathDataHandler*>(handler->GetParamHandler(kTestFile));
        EXPECT_NE(file, nullptr);
        if (file != nullptr)
            file->filePath.path = path;
        return handler;
    }

    std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    std::string dir;
    host::EffectInstance* effect = nullptr;
};

} // namespace

// A numbered sequence collects every file of the folder named like the path's file with other
// digits, and nothing else; a path without digits collects only itself.
TEST_F(PresetResources, SequenceOfNumberedFiles) {
    effect = Apply(kPresetTestMatch);
    WithFile(dir + "/walk_0007.obj", true)
        ->ListResourcesForCollectionHandleFilesAndSequences(kTestFile, kTestSequence);
    EXPECT_EQ(Sorted(copies), (std::vector<std::string>{dir + "/walk_0001.obj", dir + "/walk_0007.obj",
                                                        dir + "/walk_0123.obj"}));

    copies.clear();
    WithFile(dir + "/run_0001.obj", true)
        ->ListResourcesForCollectionHandleFilesAndSequences(kTestFile, kTestSequence);
    EXPECT_EQ(copies, (std::vector<std::string>{dir + "/run_0001.obj"}));
}

// What is collected with the switch off, without a path, for a path that is no OBJ file, without a
// switch parameter and without a copy list; and every file only once.
TEST_F(PresetResources, PathAloneAndNothing) {
    effect = Apply(kPresetTestMatch);
    struct Case {
        const char* what;
        std::string path;
        bool sequence;
        int flag;
        std::vector<std::string> collected;
    };
    const Case cases[] = {
        {"switch off", dir + "/walk_0007.obj", false, kTestSequence, {dir + "/walk_0007.obj"}},
        {"no switch", dir + "/walk_0007.obj", true, -1, {dir + "/walk_0007.obj"}},
        {"empty path", "", true, kTestSequence, {}},
        {"no OBJ file, switch on", dir + "/walk_0002.OBJ", true, kTestSequence, {}},
        {"no OBJ file, switch off", dir + "/walk_0002.OBJ", false, kTestSequence, {dir + "/walk_0002.OBJ"}},
        {"missing folder", dir + "/none/walk_0001.obj", true, kTestSequence, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copies.clear();
        auto handler = WithFile(c.path, c.sequence);
        handler->ListResourcesForCollectionHandleFilesAndSequences(kTestFile, c.flag);
        handler->ListResourcesForCollectionHandleFilesAndSequences(kTestFile, c.flag);
        EXPECT_EQ(Sorted(copies), c.collected);
    }
    // Without a copy list, or for a parameter without a file handler, nothing.
    copies.clear();
    peripheral.copyList = nullptr;
    WithFile(dir + "/walk_0007.obj", false)->ListResourcesForCollectionHandleFilesAndSequences(kTestFile, -1);
    peripheral.copyList = &copies;
    WithFile(dir + "/walk_0007.obj", false)->ListResourcesForCollectionHandleFilesAndSequences(kTestName, -1);
    EXPECT_TRUE(copies.empty());
}

// An emitter node whose OBJ file is a sequence adds the sequence's files once after it is written;
// a fields node adds its file alone.
TEST_F(PresetResources, NodesCollectTheirFiles) {
    effect = Apply("KM_Qorvle_cntrls_emitter_1");
    FilePathDataHandler file;
    file.filePath.path = dir + "/walk_0123.obj";
    {
        AEGP_SuiteHandler suites(h->basicSuite());
        AEGP_StreamRefH stream = nullptr;
        ASSERT_EQ(
            suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, Ref(effect), kEmitterFileName, &stream),
            0);
        ASSERT_EQ(file.SetParamValue(stream, 0, h->basicSuite()), A_Err(0));
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
    }
    ASSERT_EQ(h->setParam(*effect, kEmitterSequence, host::Value{{1, 0, 0, 0}}), PF_Err_NONE);
    auto emitter = Bind<EmitterPresetHadler>(effect);
    std::unique_ptr<GRFX_JsonItem> node(emitter->ProcessCreateData());
    emitter->ListResourcesForCollection();
    emitter->ListResourcesForCollection();
    const std::vector<std::string> sequence = {dir + "/walk_0001.obj", dir + "/walk_0007.obj",
                                               dir + "/walk_0123.obj"};
    EXPECT_EQ(Sorted(copies), sequence);
    // The auxiliary collects as the emitter does; the list keeps one of each.
    auto aux = Bind<AuxilaryPresetHadler>(effect);
    std::unique_ptr<GRFX_JsonItem> auxNode(aux->ProcessCreateData());
    aux->ListResourcesForCollection();
    EXPECT_EQ(Sorted(copies), sequence);

    // The particle handler names no file.
    copies.clear();
    host::EffectInstance* particle = Apply("KM_Qorvle_cntrls_particle_1");
    auto particles = Bind<ParticlePresetHadler>(particle);
    std::unique_ptr<GRFX_JsonItem> particleNode(particles->ProcessCreateData());
    particles->ListResourcesForCollection();
    EXPECT_TRUE(copies.empty());

    host::EffectInstance* space = Apply("KM_Qorvle_cntrls_space_1");
    {
        AEGP_SuiteHandler suites(h->basicSuite());
        AEGP_StreamRefH stream = nullptr;
        ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, Ref(space), 77, &stream), 0);
        ASSERT_EQ(file.SetParamValue(stream, 0, h->basicSuite()), A_Err(0));
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
    }
    auto fields = Bind<FieldsPresetHadler>(space);
    std::unique_ptr<GRFX_JsonItem> fieldsNode(fields->ProcessCreateData());
    fields->ListResourcesForCollection();
    EXPECT_EQ(copies, (std::vector<std::string>{dir + "/walk_0123.obj"}));
}
