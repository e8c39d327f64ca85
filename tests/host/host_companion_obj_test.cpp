// Companion function 25: the OBJ file chosen in a model's file panel goes into parameter 10 of the
// effect that the identification record names, as one undoable change; anything else is refused.
#include "host/src/host.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr const char* kModelMatch = "KM_Qorvle_cntrls_model_1";
// Used both as the stream index on the instance and as the parameter index when the value is
// flattened.
constexpr int kFileParam = 10;

// The plug-ins' 48-byte effect identification: layer ID at 8, composition item ID at 32, effect
// index at 40.
std::vector<unsigned char> Identification(int32_t layerID, int32_t compItemID, int32_t effectIndex) {
    // The bytes between the three fields stay zero.
    std::vector<unsigned char> record(48, 0);
    std::memcpy(record.data() + 8, &layerID, 4);
    std::memcpy(record.data() + 32, &compItemID, 4);
    std::memcpy(record.data() + 40, &effectIndex, 4);
    return record;
}

class CompanionObjChoice : public ::testing::Test {
protected:
    void SetUp() override {
        host::Host::Options options;
        options.record_calls = true;
        h = std::make_unique<host::Host>(options);
        std::string error;
        // The two return values are not checked; the lookups below decide whether both effects are
        // there.
        h->loadPlugins(QUORVALE_STANDIN_DIR, &error);
        h->loadPlugins(QUORVALE_HOST_TEST_PLUGIN_DIR, &error);
        host::Plugin* model = h->findPlugin(kModelMatch);
        host::Plugin* other = h->findPlugin("QRV Host Test Effect");
        if (model == nullptr || other == nullptr)
            GTEST_SKIP() << "the model stand-in or the host test effect is not built";
        item = h->newComp("Comp", 32, 32, 25, 1);
        layer = h->addSolid(*item->comp, "Solid", {1, 1, 1, 1}, 32, 32);
        // The order of these two calls fixes the effect indices that the records use: the test
        // effect becomes 0 and the model effect 1.
        ASSERT_EQ(h->applyEffect(*layer, *other, &otherEffect), PF_Err_NONE);
        ASSERT_EQ(h->applyEffect(*layer, *model, &modelEffect), PF_Err_NONE);
        const void* acquired = nullptr;
        ASSERT_EQ(h->basicSuite()->AcquireSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1, &acquired), 0);
        suite = static_cast<const QRV_QuorvaleSuite1*>(acquired);
    }
    void TearDown() override {
        // After a skip the host exists but the suite was not acquired, so only an acquired suite
        // is released, and that happens before the host exits.
        if (suite != nullptr)
            h->basicSuite()->ReleaseSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1);
        h->exit();
        for (const std::string& e : h->errors)
            ADD_FAILURE() << "host reported: " << e;
    }

    // Parameter 10's value as its flat block.
    std::vector<uint8_t> Stored() {
        std::vector<uint8_t> bytes;
        // A parameter without a value gives an empty vector. Otherwise the bytes come from
        // flattening the handle, not from reading its memory directly.
        if (PF_Handle arb = modelEffect->streams[kFileParam].value.arb) {
            EXPECT_EQ(h->arbFlatten(*modelEffect->plugin, kFileParam, arb, &bytes), PF_Err_NONE);
        }
        return bytes;
    }
    // The stored length counts the terminating zero, so the text is one byte shorter:
    // "/models/a.obj" is stored with length 14 and read back as 13 characters. A block under 56
    // bytes or a length of zero or less reads as an empty path.
    static std::string PathOf(const std::vector<uint8_t>& block) {
        if (block.size() < 56)
            return "";
        int32_t length = 0;
        std::memcpy(&length, block.data() + 32, 4);
        return length > 0 ? std::string(reinterpret_cast<const char*>(block.data() + 48), size_t(length - 1))
                          : "";
    }
    // A block too short to hold the number gives 0, so the checks for a non-zero number also catch
    // a missing value.
    static uint64_t UIDOf(const std::vector<uint8_t>& block) {
        uint64_t uid = 0;
        if (block.size() >= 32)
            std::memcpy(&uid, block.data() + 24, 8);
        return uid;
    }

    std::unique_ptr<host::Host> h;
    host::Item* item = nullptr;
    host::Layer* layer = nullptr;
    host::EffectInstance* otherEffect = nullptr;
    host::EffectInstance* modelEffect = nullptr;
    const QRV_QuorvaleSuite1* suite = nullptr;
};

TEST_F(CompanionObjChoice, WritesThePathIntoTheModelsFileParameter) {
    const std::vector<unsigned char> id = Identification(layer->id, item->id, 1);
    // The path is 421 characters long and has a space, an apostrophe and double quotes, so a fixed
    // short buffer or any quoting on the way would show in the comparison.
    const std::string longPath = "/models/" + std::string(400, 'm') + "/it's \"q\".obj";
    ASSERT_EQ(suite->QRV_ObjFileChosen("/models/a.obj", 0, id.data()), PF_Err_NONE);
    const std::vector<uint8_t> first = Stored();
    EXPECT_EQ(PathOf(first), "/models/a.obj");
    // Five 32-bit integers cover the first 20 bytes: head[2] is the one at offset 8 and head[4]
    // the one at offset 16.
    int32_t head[5] = {};
    ASSERT_GE(first.size(), 20u);
    std::memcpy(head, first.data(), sizeof head);
    EXPECT_EQ(head[2], 31415926);
    EXPECT_EQ(head[4], 0) << "content kind: one text";
    EXPECT_NE(UIDOf(first), 0u);

    ASSERT_EQ(suite->QRV_ObjFileChosen(longPath.c_str(), 1, id.data()), PF_Err_NONE);
    EXPECT_EQ(PathOf(Stored()), longPath);
    // Setting a new path must also change the unique number, since that is how one value is told
    // from another.
    EXPECT_NE(UIDOf(Stored()), UIDOf(first));

    const auto& choices = h->companion().obj_choices;
    // The host logs each call with its path, its import flag and the instance it reached; the flag
    // was passed as 0 first and as 1 second.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].path, "/models/a.obj");
    EXPECT_FALSE(choices[0].import_materials);
    EXPECT_TRUE(choices[1].import_materials);
    EXPECT_EQ(choices[1].instance, modelEffect->uid);

    // Each choice is one undo step.
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(PathOf(Stored()), "/models/a.obj");
    // Undo restores the earlier block with its own number; it does not write the old path as a new
    // value.
    EXPECT_EQ(UIDOf(Stored()), UIDOf(first));
}

TEST_F(CompanionObjChoice, RefusesWhatNamesNoModelEffect) {
    const std::vector<uint8_t> before = Stored();
    struct Case {
        const char* what;
        std::vector<unsigned char> id;
        const char* path;
    };
    // Each row spoils one thing and keeps the rest valid. With two effects on the layer, index 0
    // exists but is not the model effect, and index 2 is the first one past the end.
    const Case cases[] = {
        {"another effect", Identification(layer->id, item->id, 0), "/m/x.obj"},
        {"an index past the effects", Identification(layer->id, item->id, 2), "/m/x.obj"},
        {"a negative index", Identification(layer->id, item->id, -1), "/m/x.obj"},
        {"an unknown layer", Identification(layer->id + 100, item->id, 1), "/m/x.obj"},
        {"an unknown composition", Identification(layer->id, item->id + 100, 1), "/m/x.obj"},
        {"no record", {}, "/m/x.obj"},
        {"no path", Identification(layer->id, item->id, 1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty vector stands for a missing record and is turned into a null pointer here,
        // because data() of an empty vector need not be null.
        EXPECT_EQ(suite->QRV_ObjFileChosen(c.path, 0, c.id.empty() ? nullptr : c.id.data()),
                  PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(Stored(), before);
    }
    // Refused calls are logged as well, so the log holds one entry for each of the seven rows.
    EXPECT_EQ(h->companion().obj_choices.size(), std::size(cases));
}

} // namespace
