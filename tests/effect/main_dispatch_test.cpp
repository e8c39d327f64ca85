// The main effect's own handling of changed parameters and of the parameters UI, through the host
// layer with the real plug-in.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "host/src/host.h"
#include <cstring>

namespace {

constexpr const char* kMain = "KM Quorvale_effect_0_6";

// A stored file-path value: flat data block header, first path, NUL, empty second path, NUL, two
// int32, 8 reserved bytes.
std::vector<uint8_t> FilePathBlock(const std::string& path) {
    const int32_t length = int32_t(path.size()) + 10;
    std::vector<uint8_t> b(56 + std::size_t(length), 0);
    const int32_t one = 1, marker = 31415926;
    std::memcpy(&b[0], &one, 4);
    std::memcpy(&b[4], &one, 4);
    std::memcpy(&b[8], &marker, 4);
    std::memcpy(&b[16], &one, 4);
    b[24] = 7;
    std::memcpy(&b[32], &length, 4);
    b[36] = 1;
    std::memcpy(&b[48], path.data(), path.size());
    return b;
}

// The first path of a stored file-path value; empty for a value without payload.
std::string FirstPath(const std::vector<uint8_t>& b) {
    EXPECT_GE(b.size(), 56u);
    int32_t kind = 0, length = 0;
    std::memcpy(&kind, &b[16], 4);
    std::memcpy(&length, &b[32], 4);
    if (kind != 1) {
        return "";
    }
    EXPECT_EQ(b.size(), 56u + std::size_t(length));
    return std::string(reinterpret_cast<const char*>(&b[48]));
}

struct MainDispatch : ::testing::Test {
    host::Host host{host::Host::Options::recordingCalls()};
    host::EffectInstance* e = nullptr;

    void SetUp() override {
        std::string error;
        ASSERT_EQ(host.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        host.newComp("Comp", 32, 32, 25, 2);
        host::Layer* layer = host.addSolid(*host.firstComp(), "Solid", {1, 1, 1, 1}, 32, 32);
        ASSERT_EQ(host.applyEffect(*layer, *host.findPlugin(kMain), &e), PF_Err_NONE);
    }
    void TearDown() override {
        host.exit();
        for (const std::string& err : host.errors) {
            ADD_FAILURE() << "host reported: " << err;
        }
    }

    double Number(int index) const { return e->streams[std::size_t(index)].value.v[0]; }

    // The "Cache Folder" path as stored in its stream.
    std::string CacheFolder() {
        return FirstPath(host.handleBytes(e->streams[std::size_t(kMainParamCacheFolder)].value.arb));
    }

    void SetCacheFolder(const std::vector<uint8_t>& block) {
        PF_Handle handle = host.handleFromBytes(block);
        host::Value v;
        v.arb = handle;
        ASSERT_EQ(host.setParam(*e, kMainParamCacheFolder, v), PF_Err_NONE);
        host.disposePFHandle(handle);
    }

    std::string SavedProject() {
        const std::string dir = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/effect-dispatch/" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/shot.json";
        std::string error;
        EXPECT_EQ(host.save(path, &error), PF_Err_NONE) << error;
        return path;
    }

    PF_Err SwitchSimulationOn() {
        host::Value on;
        on.v[0] = 2;
        return host.setParam(*e, kMainParamSimulation, on);
    }
};

} // namespace

TEST_F(MainDispatch, SimulationInAnUnsavedProjectAlertsAndSwitchesBackOff) {
    ASSERT_EQ(SwitchSimulationOn(), PF_Err_NONE);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0], "Quorvale : To Simulate, Please Save The Project");
    EXPECT_EQ(Number(kMainParamSimulation), 1);
    EXPECT_EQ(CacheFolder(), "");
}

TEST_F(MainDispatch, SimulationInASavedProjectFillsAnEmptyCacheFolder) {
    const std::string project = SavedProject();
    ASSERT_EQ(SwitchSimulationOn(), PF_Err_NONE);
    EXPECT_TRUE(host.alerts.empty());
    EXPECT_EQ(Number(kMainParamSimulation), 2);
    const std::string folder = CacheFolder();
    const std::string prefix = std::filesystem::path(project).parent_path().string() + "/Quorvale_Cache/";
    ASSERT_EQ(folder.rfind(prefix, 0), 0u) << folder;
    const std::string uid = folder.substr(prefix.size());
    EXPECT_FALSE(uid.empty());
    EXPECT_EQ(uid.find_first_not_of("0123456789"), std::string::npos) << folder;

    // Off and on again: the folder that is set stays.
    host::Value off;
    off.v[0] = 1;
    ASSERT_EQ(host.setParam(*e, kMainParamSimulation, off), PF_Err_NONE);
    ASSERT_EQ(SwitchSimulationOn(), PF_Err_NONE);
    EXPECT_EQ(CacheFolder(), folder);
}

TEST_F(MainDispatch, SimulationKeepsACacheFolderThatIsSet) {
    SavedProject();
    SetCacheFolder(FilePathBlock("/data/my cache"));
    ASSERT_EQ(SwitchSimulationOn(), PF_Err_NONE);
    EXPECT_EQ(CacheFolder(), "/data/my cache");
    EXPECT_EQ(Number(kMainParamSimulation), 2);
}

TEST_F(MainDispatch, SimulationWithADamagedCacheFolderAlertsAndSwitchesBackOff) {
    SavedProject();
    // A stored value whose first path has no NUL inside the payload.
    std::vector<uint8_t> block = FilePathBlock("/x");
    std::fill(block.begin() + 48, block.end() - 8, 'x');
    SetCacheFolder(block);

    ASSERT_EQ(SwitchSimulationOn(), PF_Err_NONE);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(Number(kMainParamSimulation), 1);
}

TEST_F(MainDispatch, SimulationParametersInvalidateTheRender) {
    std::vector<double> written;
    for (int index :
         {kMainParamSimulationQuality, kMainParamGravity, kMainParamWorldScale, kMainParamMarginThreshold}) {
        const std::size_t reports = host.countCalls("QRV_24");
        EXPECT_EQ(host.cmdUserChangedParam(*e, index), PF_Err_NONE) << index;
        EXPECT_EQ(host.countCalls("QRV_24"), reports + 1) << index;
        const double v = Number(kMainParamInvalidate);
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
        // Four decimals.
        EXPECT_NEAR(v * 10000, std::round(v * 10000), 1e-6) << v;
        written.push_back(v);
    }
    // The value reported is the value written.
    std::string last;
    for (const host::CallRecord& c : host.calls) {
        if (c.name == "QRV_24") {
            last = c.args;
        }
    }
    const double reported = std::stod(last.substr(last.find(',') + 1));
    EXPECT_NEAR(reported, written.back(), 1e-6) << last;
    // Another index leaves the slider alone.
    const double before = Number(kMainParamInvalidate);
    EXPECT_EQ(host.cmdUserChangedParam(*e, kMainParamAutoCache), PF_Err_NONE);
    EXPECT_EQ(Number(kMainParamInvalidate), before);
}

TEST_F(MainDispatch, UpdateParamsUIHidesShyAndSoloAndMirrorsTheShySwitch) {
    EXPECT_EQ(host.cmdUpdateParamsUI(*e), PF_Err_NONE);
    for (int index = 1; index < int(e->streams.size()); ++index) {
        const bool hidden = (e->streams[std::size_t(index)].dyn_flags & AEGP_DynStreamFlag_HIDDEN) != 0;
        if (index == kMainParamShy || index == kMainParamSolo) {
            EXPECT_TRUE(hidden) << index;
        }
    }
    EXPECT_EQ(host.countCalls("QRV_29"), 0u);

    // "Shy" turned on from outside: the instance's switch (off) is written back and announced.
    host::Value on;
    on.v[0] = 1;
    ASSERT_EQ(host.setParam(*e, kMainParamShy, on), PF_Err_NONE);
    EXPECT_EQ(Number(kMainParamShy), 0);
    EXPECT_GE(host.countCalls("QRV_29"), 1u);
}
