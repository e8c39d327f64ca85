// The main effect's sequence data through the host layer: project save and reopen, flatten and
// resetup, get-flattened, duplication, stored data of older writers (golden/) and damaged stored data.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "host/src/host.h"
#include "host/src/json.h"

namespace {

// Serves to find the plugin and also as the prefix by which CommandsOf recognises its calls.
constexpr const char* kMain = "KM Quorvale_effect_0_6";
constexpr std::size_t kPayload = 136 + 48; // header, flat block header

// Copies the value because the offsets need not be aligned for T. A read past the end records a
// failure and returns zero, so the caller carries on without touching memory outside the vector.
template <class T> T At(const std::vector<uint8_t>& b, std::size_t offset) {
    T v{};
    EXPECT_LE(offset + sizeof v, b.size());
    if (offset + sizeof v <= b.size()) {
        std::memcpy(&v, b.data() + offset, sizeof v);
    }
    return v;
}
// Does not check the range, so the offset plus the size of T must lie inside the vector. The
// callers name T explicitly, which fixes how many bytes are written.
template <class T> void Put(std::vector<uint8_t>& b, std::size_t offset, T v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}

std::vector<uint8_t> Golden(const char* name) {
    std::ifstream f(std::string(QUORVALE_SOURCE_DIR) + "/tests/sequence/golden/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// What a flat handle of the main effect says, read at the documented offsets.
struct FlatView {
    uint64_t uid = 0;
    int32_t blockLength = 0;
    int32_t counter = 0;
    int32_t states = 0;
    uint64_t generalState = 0;
    uint64_t mainEffectUID = 0;
    std::string nodeData;
    std::vector<uint8_t> payload; // the serialised part, without the block's trailing room

    // The layout is walked from fixed offsets to variable ones: the state count gives the tree
    // image's place, and its four lengths give the end of the payload. With no states and empty
    // runs that is 92 + 272 = 364 bytes, and the minimum of 372 leaves 8 more. A shorter handle
    // records a failure and leaves the fields at their defaults, since gtest's fatal checks cannot
    // be used in a constructor.
    explicit FlatView(const std::vector<uint8_t>& f) {
        EXPECT_GE(f.size(), kPayload + 372);
        if (f.size() < kPayload + 372) {
            return;
        }
        EXPECT_EQ(At<int32_t>(f, 0), 426144);
        EXPECT_EQ(f[4], 1) << "flat";
        EXPECT_EQ(At<int32_t>(f, 8), 1);
        EXPECT_EQ(At<int32_t>(f, 12), 314159);
        uid = At<uint64_t>(f, 112);
        EXPECT_EQ(At<int32_t>(f, 136 + 8), 31415926) << "flat data block";
        EXPECT_EQ(f[136 + 36], 1) << "inline";
        blockLength = At<int32_t>(f, 136 + 32);
        // Payload version 3.
        EXPECT_EQ(At<int32_t>(f, kPayload + 8), 1);
        EXPECT_EQ(At<int32_t>(f, kPayload + 12), 3);
        EXPECT_EQ(At<int32_t>(f, kPayload + 16), 31415926);
        counter = At<int32_t>(f, kPayload + 64);
        states = At<int32_t>(f, kPayload + 88);
        // Each remembered state takes 16 bytes. With two of them the tree image starts at 184 + 92
        // + 32 = 308.
        const std::size_t base = kPayload + 92 + 16 * std::size_t(states);
        EXPECT_EQ(At<int32_t>(f, base + 8), 426144) << "tree data";
        generalState = At<uint64_t>(f, base + 16);
        mainEffectUID = At<uint64_t>(f, base + 48);
        const int32_t lengths[4] = {At<int32_t>(f, base + 64), At<int32_t>(f, base + 120),
                                    At<int32_t>(f, base + 176), At<int32_t>(f, base + 224)};
        // The variable bytes follow the 272 fixed ones in the order of the lengths, so the node
        // data comes first and the sum of all four gives the end.
        std::size_t end = base + 272;
        nodeData.assign(reinterpret_cast<const char*>(f.data() + end), std::size_t(lengths[0]));
        for (int32_t n : lengths) {
            end += std::size_t(n);
        }
        EXPECT_LE(end, f.size());
        // Stops at the computed end, so that two handles can be compared by what was serialised
        // and not by the room behind it.
        payload.assign(f.begin() + kPayload, f.begin() + std::ptrdiff_t(end));
    }
};

struct SeqHost : ::testing::Test {
    // Call recording has to be switched on here, because CommandsOf reads its answers from
    // host.calls.
    host::Host host{host::Host::Options::recordingCalls()};
    host::Layer* layer = nullptr;
    host::EffectInstance* e = nullptr;

    void SetUp() override {
        std::string error;
        host.loadPlugins(QUORVALE_PLUGIN_DIR, &error);
        ASSERT_NE(host.findPlugin(kMain), nullptr) << error;
        host.newComp("Comp", 32, 32, 25, 2);
        layer = host.addSolid(*host.firstComp(), "Solid", {1, 1, 1, 1}, 32, 32);
        ASSERT_EQ(host.applyEffect(*layer, *host.findPlugin(kMain), &e), PF_Err_NONE);
    }
    void TearDown() override {
        // The host shuts down first, so errors it reports while closing the effects are turned
        // into test failures as well.
        host.exit();
        for (const std::string& err : host.errors) {
            ADD_FAILURE() << "host reported: " << err;
        }
    }

    // One folder per test, named after it, so that tests writing equally named project files do
    // not overwrite each other.
    std::string Dir() {
        const std::string dir = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/sequence/" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
        return dir;
    }
    std::vector<uint8_t> Flat(host::EffectInstance& of) {
        std::vector<uint8_t> flat;
        EXPECT_EQ(host.flatSequenceData(of, &flat), PF_Err_NONE);
        return flat;
    }
    // The main effect after a save and a reopen of the project.
    host::EffectInstance* SaveAndReopen(const std::string& path) {
        std::string error;
        EXPECT_EQ(host.save(path, &error), PF_Err_NONE) << error;
        // Closing ends the effect instances, so pointers taken before, `e` among them, must not be
        // used afterwards. Callers go on with the returned one.
        host.closeProject();
        EXPECT_EQ(host.open(path, &error), PF_Err_NONE) << error;
        return FirstEffect();
    }
    // Adds a failure and returns null when the project came back without an effect, so callers
    // check the result before using it.
    host::EffectInstance* FirstEffect() {
        host::Comp* comp = host.firstComp();
        if (comp == nullptr || comp->layers.empty() || comp->layers[0]->effects.empty()) {
            ADD_FAILURE() << "no effect in the project";
            return nullptr;
        }
        return comp->layers[0]->effects[0].get();
    }
    // Saves the project with the main effect's stored sequence data replaced by `bytes`, and opens it.
    host::EffectInstance* OpenWithSequenceData(const std::vector<uint8_t>& bytes) {
        const std::string path = Dir() + "/stored.json";
        std::string error;
        EXPECT_EQ(host.save(path, &error), PF_Err_NONE) << error;
        std::ifstream in(path);
        host::Json project = host::Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
        // Closed before the same path is written again below.
        in.close();
        // The path taken here must name the same effect that FirstEffect returns: first
        // composition, first layer, first effect.
        host::Json& effect = project["compositions"].items()[0]["layers"].items()[0]["effects"].items()[0];
        effect["sequence_data"] = host::base64Encode(bytes.data(), bytes.size());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the host opens it.
        std::ofstream(path) << project.dump();
        host.closeProject();
        EXPECT_EQ(host.open(path, &error), PF_Err_NONE) << error;
        return FirstEffect();
    }
    // The commands the main effect instance with host UID `uid` received, in order.
    std::vector<int> CommandsOf(uint64_t uid) {
        std::vector<int> cmds;
        // The comma in front makes the whole number match: without it, UID 5 would also match a
        // call that ends in 15.
        const std::string suffix = "," + std::to_string(uid);
        for (const host::CallRecord& c : host.calls) {
            // The arguments start with the match name and end with the UID. The size test keeps
            // the subtraction below from wrapping around on short arguments.
            if (c.name == "Cmd" && c.args.rfind(kMain, 0) == 0 && c.args.size() > suffix.size() &&
                c.args.compare(c.args.size() - suffix.size(), suffix.size(), suffix) == 0) {
                // Skips the name and the comma after it. std::stoi stops at the first character
                // that is not a digit, so only the command number is read.
                cmds.push_back(std::stoi(c.args.substr(std::strlen(kMain) + 1)));
            }
        }
        return cmds;
    }
};

struct GoldenCase {
    const char* file;
    uint64_t uid;
    int32_t counter, states;
    uint64_t generalState, mainEffectUID;
    const char* nodeData;
};

// Only the first file has remembered states and a caching counter. The zeros of the second are
// what its payload, without those fields, must turn into.
const GoldenCase kGolden[] = {
    {"seqdata_payload_v2.bin", 0x0123456789ABCDEFull, 4321, 2, 0x1000000000000002ull, 0x3000000000000004ull,
     "NODE-DATA"},
    {"seqdata_v0.bin", 0x0FEDCBA987654321ull, 0, 0, 0x1100000000000012ull, 0x3300000000000014ull, "NODES"},
};

} // namespace

TEST_F(SeqHost, ANewInstanceFlattensAsVersionThreeAndKeepsItsUIDAcrossSaveAndReopen) {
    const FlatView before(Flat(*e));
    EXPECT_NE(before.uid, 0u);
    EXPECT_EQ(before.counter, 0);
    EXPECT_EQ(before.generalState, 0u);
    // The block's length counts the session record on top of what is written.
    EXPECT_GT(std::size_t(before.blockLength), before.payload.size());

    // Drops the commands from SetUp, so the lists below hold only what saving, closing and opening
    // sent.
    host.calls.clear();
    // This is the host's own number for the instance, not the UID in the header. It is copied
    // because the instance ends when the project closes.
    const uint64_t saved = e->uid;
    host::EffectInstance* reopened = SaveAndReopen(Dir() + "/new.json");
    ASSERT_NE(reopened, nullptr);
    // Saved with get-flattened, opened with resetup of the stored data.
    EXPECT_EQ(CommandsOf(saved),
              (std::vector<int>{PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, PF_Cmd_SEQUENCE_SETDOWN}));
    // A reopened instance is started by resetup alone. A setup before it would show up in this
    // list.
    EXPECT_EQ(CommandsOf(reopened->uid), (std::vector<int>{PF_Cmd_SEQUENCE_RESETUP}));
    const FlatView after(Flat(*reopened));
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.payload, before.payload);
}

TEST_F(SeqHost, FlattenAndResetupGiveBackWhatGetFlattenedGives) {
    e = OpenWithSequenceData(Golden("seqdata_payload_v2.bin"));
    ASSERT_NE(e, nullptr);
    const std::vector<uint8_t> copy = Flat(*e);
    PF_Handle flat = nullptr;
    ASSERT_EQ(host.cmdSequenceFlatten(*e, &flat), PF_Err_NONE);
    ASSERT_NE(flat, nullptr);
    // The bytes are copied out now because the resetup below takes the flat handle over.
    const std::vector<uint8_t> flattened = host.handleBytes(flat);
    EXPECT_EQ(FlatView(flattened).payload, FlatView(copy).payload);
    ASSERT_EQ(host.cmdSequenceResetup(*e, flat), PF_Err_NONE);
    const FlatView again(Flat(*e));
    // Equal payloads before and after show that the pair of commands neither loses nor adds
    // anything to the session.
    EXPECT_EQ(again.payload, FlatView(copy).payload);
    EXPECT_EQ(again.uid, 0x0123456789ABCDEFull);
}

TEST_F(SeqHost, StoredDataOfOlderWritersOpensAndIsSavedAsVersionThree) {
    for (const GoldenCase& g : kGolden) {
        SCOPED_TRACE(g.file);
        // Each round puts its file into the project left by the previous one, so the second file
        // replaces data already saved as version 3.
        e = OpenWithSequenceData(Golden(g.file));
        ASSERT_NE(e, nullptr);
        const FlatView loaded(Flat(*e));
        EXPECT_EQ(loaded.uid, g.uid);
        EXPECT_EQ(loaded.counter, g.counter);
        EXPECT_EQ(loaded.states, g.states);
        EXPECT_EQ(loaded.generalState, g.generalState);
        EXPECT_EQ(loaded.mainEffectUID, g.mainEffectUID);
        EXPECT_EQ(loaded.nodeData, g.nodeData);

        host::EffectInstance* reopened = SaveAndReopen(Dir() + "/resaved.json");
        ASSERT_NE(reopened, nullptr);
        const FlatView resaved(Flat(*reopened));
        EXPECT_EQ(resaved.uid, g.uid);
        // The first flat copy came from the older format and this one from a saved version-3
        // payload, so equality means that saving again changes nothing more.
        EXPECT_EQ(resaved.payload, loaded.payload);
        // The reopen ended the instance `e` pointed to.
        e = reopened;
    }
}

TEST_F(SeqHost, ADuplicateCarriesTheSameDataAndUIDInSessionDataOfItsOwn) {
    e = OpenWithSequenceData(Golden("seqdata_payload_v2.bin"));
    ASSERT_NE(e, nullptr);
    const std::vector<uint8_t> source = Flat(*e);
    host::EffectInstance* copy = nullptr;
    ASSERT_EQ(host.duplicateEffect(*e, &copy), PF_Err_NONE);
    ASSERT_NE(copy, nullptr);
    // The copy is started from stored data with a single resetup and never sees a setup.
    EXPECT_EQ(CommandsOf(copy->uid), (std::vector<int>{PF_Cmd_SEQUENCE_RESETUP}));
    EXPECT_NE(copy->sequence_data, e->sequence_data);
    // Session linking is off: the copy's resetup keeps the stored UID.
    const FlatView copied(Flat(*copy));
    EXPECT_EQ(copied.uid, 0x0123456789ABCDEFull);
    EXPECT_EQ(copied.payload, FlatView(source).payload);

    // Each has its own session: removing the copy leaves the source as it was, and back.
    ASSERT_EQ(host.deleteEffect(*copy), PF_Err_NONE);
    EXPECT_EQ(FlatView(Flat(*e)).payload, FlatView(source).payload);
    // Now the other way round: the source is removed and the copy has to keep its data, which
    // would fail if the two shared one session.
    ASSERT_EQ(host.duplicateEffect(*e, &copy), PF_Err_NONE);
    ASSERT_EQ(host.deleteEffect(*e), PF_Err_NONE);
    EXPECT_EQ(FlatView(Flat(*copy)).payload, FlatView(source).payload);
}

TEST_F(SeqHost, DamagedStoredDataStartsTheInstanceCleanAndLosesNothingElse) {
    host::Value v;
    // A marker outside the sequence data. It is saved with the project in every round and shows at
    // the end of each that the parameters were not lost with the damaged data.
    v.v[0] = 1234;
    ASSERT_EQ(host.setParam(*e, kMainParamCachingCounter, v), PF_Err_NONE);
    const std::vector<uint8_t> good = Golden("seqdata_payload_v2.bin");
    // Offsets in the file: payload at 184, its tree image base at 116 (two states).
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool keepsUID;
    };
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // Each case damages one place. The UID lies at 112 in the header, so a handle cut to 136 bytes
    // keeps it and one cut to 100 does not, and without its tag the header is not believed at all.
    // The other cases hit the payload or the block: the node data length at 184 + 116 + 64 = 364,
    // the state count at 264, the block length at 168 and the inline flag at 172.
    const Case cases[] = {
        {"node data longer than the payload", with([](auto& b) { Put<int32_t>(b, 184 + 116 + 64, 1 << 30); }),
         true},
        {"negative state count", with([](auto& b) { Put<int32_t>(b, 184 + 80, -3); }), true},
        {"block length past the handle", with([](auto& b) { Put<int32_t>(b, 136 + 32, 1 << 20); }), true},
        {"block not inline", with([](auto& b) { b[136 + 36] = 0; }), true},
        {"header only", with([](auto& b) { b.resize(136); }), true},
        {"cut inside the header", with([](auto& b) { b.resize(100); }), false},
        {"no tag", with([](auto& b) { Put<int32_t>(b, 0, 7); }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e = OpenWithSequenceData(c.bytes);
        ASSERT_NE(e, nullptr);
        const FlatView clean(Flat(*e));
        EXPECT_NE(clean.uid, 0u);
        // Compared as two truth values, so it works both ways: a sound header must keep the stored
        // UID, and a damaged one must not let it through.
        EXPECT_EQ(clean.uid == 0x0123456789ABCDEFull, c.keepsUID);
        // The undamaged file holds 4321 here and two states, so the zeros show that a payload
        // failing partway leaves none of its values behind.
        EXPECT_EQ(clean.counter, 0);
        EXPECT_EQ(clean.states, 0);
        EXPECT_EQ(clean.generalState, 0u);
        EXPECT_EQ(clean.nodeData, "");
        // The effect's parameters came through the same open.
        EXPECT_EQ(e->streams[kMainParamCachingCounter].value.v[0], 1234);
    }
}
