// The main effect's flattened session data: the version-3 image byte for byte, the readers of payload
// versions 2 and 0 and of tree images 2, 1 and 0 from hand-built blobs, and damaged payloads.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/AE/main/MainEffectTreeData.h"
#include "Quorvale_effect/AE/main/SequenceDataFlatten.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"

namespace {

// A blob written field by field at the documented offsets.
struct Blob {
    std::vector<char> b;
    // Zero fill matters: bytes a test does not write must be zero in the image as well, so
    // comparing whole blobs checks the padding too.
    explicit Blob(std::size_t size) : b(size, 0) {}
    // The type T decides how many bytes are written, so callers name it: a plain 0x1111 would be
    // deduced as a four-byte int where the layout holds eight. Copying with memcpy allows an
    // offset of any alignment. The blob does not grow, so at + sizeof v has to stay within its
    // size.
    template <class T> Blob& Put(std::size_t at, T v) {
        std::memcpy(&b[at], &v, sizeof v);
        return *this;
    }
    Blob& Text(std::size_t at, const std::string& s) {
        std::memcpy(&b[at], s.data(), s.size());
        return *this;
    }
    const char* begin() const { return b.data(); }
    const char* end() const { return b.data() + b.size(); }
};

// Sixteen consecutive byte values, so State(1) holds 1 to 16 and State(9) holds 9 to 24; a shifted
// or partial copy shows up in a memcmp.
PF_State State(uint8_t seed) {
    PF_State s;
    for (int i = 0; i < 16; ++i) {
        reinterpret_cast<uint8_t*>(&s)[i] = uint8_t(seed + i);
    }
    return s;
}

// Session data with its tree data, outside any handler.
struct Session {
    SequenceDataVars vars;
    Session() { vars.treeData = new MainEffectTreeData(); }
    ~Session() { delete vars.treeData; }
    MainEffectTreeData& tree() { return *vars.treeData; }
    // A run is a pointer and a length, not a terminated string. The pointer may be null for an
    // empty run, and std::string must not be built from null, so "" takes its place.
    std::string Run(const MainEffectTreeRun& r) {
        return std::string(r.bytes ? r.bytes : "", std::size_t(r.length));
    }
};

// The state numbers all differ, so two swapped fields would show. The runs of 3, 2, 4 and 1 bytes
// add up to the 10 bytes after the fixed part. GoldenV3, PutTree and ExpectFilledTree repeat these
// values and have to change with them.
void Fill(Session& s) {
    s.vars.cachingCounter = 12;
    s.vars.cachingRefValue = 0.25;
    s.vars.shySwitch = 1;
    s.vars.rememberedStates = {State(1)};
    MainEffectTreeData& t = s.tree();
    t.generalState = 0x1111;
    t.provisionalGeneralState = 0x2222;
    t.generalStateAtProvisional = 0x3333;
    t.provisionalFlag = 1;
    t.mainEffectUID = 0x4444;
    t.nodeData.state = 0x5555;
    t.nodeData.Assign("abc", 3);
    t.uiData.state = 0x6666;
    t.uiData.Assign("UI", 2);
    t.knownStates.state = 0x7777;
    t.knownStates.Assign("KNWN", 4);
    t.provisionalKnownStates.Assign("P", 1);
}

// The version-3 image of Fill(), from the layout table.
Blob GoldenV3() {
    // 364 bytes without states and runs, plus 16 for the one state and 10 for the runs.
    Blob g(390);
    g.Put<int32_t>(8, 1).Put<int32_t>(12, 3).Put<int32_t>(16, 31415926).Put<uint8_t>(44, 1);
    g.Put<int32_t>(64, 12).Put<double>(72, 0.25).Put<uint8_t>(80, 1).Put<int32_t>(88, 1).Put(92, State(1));
    const std::size_t base = 92 + 16; // the image's first byte is at base + 8
    g.Put<int32_t>(base + 8, 426144).Put<int32_t>(base + 12, 2);
    g.Put<uint64_t>(base + 16, 0x1111).Put<uint64_t>(base + 24, 0x2222).Put<uint64_t>(base + 32, 0x3333);
    g.Put<uint8_t>(base + 40, 1).Put<uint64_t>(base + 48, 0x4444);
    g.Put<uint64_t>(base + 56, 0x5555).Put<int32_t>(base + 64, 3);
    g.Put<uint64_t>(base + 112, 0x6666).Put<int32_t>(base + 120, 2);
    g.Put<uint64_t>(base + 168, 0x7777).Put<int32_t>(base + 176, 4);
    g.Put<int32_t>(base + 224, 1);
    // The four runs lie end to end without separators, so each is found by adding up the lengths
    // before it: UI at 3, known states at 5, provisional known states at 9.
    g.Text(base + 272, "abcUIKNWNP");
    return g;
}

void ExpectFilledTree(Session& s, const char* what) {
    MainEffectTreeData& t = s.tree();
    EXPECT_EQ(t.generalState, 0x1111u) << what;
    EXPECT_EQ(t.provisionalGeneralState, 0x2222u) << what;
    EXPECT_EQ(t.generalStateAtProvisional, 0x3333u) << what;
    EXPECT_EQ(t.provisionalFlag, 1) << what;
    EXPECT_EQ(t.mainEffectUID, 0x4444u) << what;
    EXPECT_EQ(t.nodeData.state, 0x5555u) << what;
    EXPECT_EQ(t.uiData.state, 0x6666u) << what;
    EXPECT_EQ(t.knownStates.state, 0u) << what; // never taken from stored data
    EXPECT_EQ(s.Run(t.nodeData), "abc") << what;
    EXPECT_EQ(s.Run(t.uiData), "UI") << what;
    EXPECT_EQ(s.Run(t.knownStates), "KNWN") << what;
    EXPECT_EQ(s.Run(t.provisionalKnownStates), "P") << what;
}

// Tree image of the given tree version at `base` of blob g, holding Fill()'s values.
void PutTree(Blob& g, std::size_t base, int treeVersion) {
    struct L {
        std::size_t gs, pgs, gsp, pf, uid, ns, nl, us, ul, kl, pkl, runs;
    };
    // Offsets count from `base`. The tag pair sits at 8 in version 2 and at 0 in version 1, and
    // version 0 has none, so the general state moves from 16 to 8 to 0. The records also differ in
    // size: from the node length to the UI state it is 48 bytes in version 2 but 16 in the older
    // two.
    const L v2{16, 24, 32, 40, 48, 56, 64, 112, 120, 176, 224, 272};
    const L v1{8, 16, 24, 32, 40, 48, 56, 72, 80, 104, 120, 136};
    const L v0{0, 8, 16, 24, 32, 40, 48, 64, 72, 88, 104, 120};
    const L& l = treeVersion == 2 ? v2 : treeVersion == 1 ? v1 : v0;
    if (treeVersion == 2) {
        g.Put<int32_t>(base + 8, 426144).Put<int32_t>(base + 12, 2);
    } else if (treeVersion == 1) {
        g.Put<int32_t>(base, 426144).Put<int32_t>(base + 4, 1);
    }
    g.Put<uint64_t>(base + l.gs, 0x1111)
        .Put<uint64_t>(base + l.pgs, 0x2222)
        .Put<uint64_t>(base + l.gsp, 0x3333);
    g.Put<uint8_t>(base + l.pf, 1).Put<uint64_t>(base + l.uid, 0x4444);
    g.Put<uint64_t>(base + l.ns, 0x5555).Put<int32_t>(base + l.nl, 3);
    g.Put<uint64_t>(base + l.us, 0x6666).Put<int32_t>(base + l.ul, 2);
    g.Put<int32_t>(base + l.kl, 4).Put<int32_t>(base + l.pkl, 1);
    g.Text(base + l.runs, "abcUIKNWNP");
}

} // namespace

TEST(SeqPayload, VersionThreeImageIsByteExact) {
    Session s;
    Fill(s);
    const Blob golden = GoldenV3();
    // The reported size is 398, eight more than the 390 bytes written, so the image's real end is
    // the pointer Serialize returns.
    EXPECT_EQ(s.vars.SerializeGetSize(nullptr), 372u + 16 + 10);
    // Filled with 'x' so that padding Serialize failed to write would differ from the golden
    // zeros.
    std::vector<char> out(s.vars.SerializeGetSize(nullptr), 'x');
    char* end = s.vars.Serialize(out.data(), out.data() + out.size(), nullptr);
    ASSERT_EQ(end, out.data() + 390);
    EXPECT_EQ(std::vector<char>(out.begin(), out.begin() + 390), golden.b);
    EXPECT_EQ(s.vars.Serialize(out.data(), out.data() + 389, nullptr), nullptr) << "too small a buffer";

    // And back.
    Session r;
    ASSERT_EQ(r.vars.Deserialize(golden.begin(), golden.end(), nullptr), golden.end());
    ExpectFilledTree(r, "v3");
    EXPECT_EQ(r.vars.cachingCounter, 12);
    EXPECT_EQ(r.vars.cachingRefValue, 0.25);
    EXPECT_EQ(r.vars.cachingValuesValid, 1);
    EXPECT_EQ(r.vars.shySwitch, 1);
    ASSERT_EQ(r.vars.rememberedStates.size(), 1u);
    EXPECT_EQ(std::memcmp(&r.vars.rememberedStates[0], golden.begin() + 92, 16), 0);
}

TEST(SeqPayload, NoStatesNoRuns) {
    Session s;
    std::vector<char> out(s.vars.SerializeGetSize(nullptr));
    EXPECT_EQ(out.size(), 372u);
    ASSERT_EQ(s.vars.Serialize(out.data(), out.data() + out.size(), nullptr), out.data() + 364);
    int32_t tag = 0;
    // With no states the tree image moves up: 92 + 0 * 16 + 8 puts its tag at 100, where one state
    // would put it at 116.
    std::memcpy(&tag, out.data() + 100, 4);
    EXPECT_EQ(tag, 426144);
}

TEST(SeqPayload, OlderPayloadsAndTreeImagesAreRead) {
    // Version 2 payload: N at 80, states from 84, no shy switch; its tree image in each tree version.
    for (int treeVersion : {2, 1, 0}) {
        // Sized for tree version 2, whose runs start furthest in. The older images leave zero
        // bytes at the end, so the reader must stop by the lengths it has read and not by the
        // buffer's end.
        Blob v2(84 + 16 + 272 + 10);
        v2.Put<int32_t>(8, 1).Put<int32_t>(12, 2).Put<int32_t>(16, 31415926);
        v2.Put<int32_t>(64, 7).Put<double>(72, 0.5).Put<int32_t>(80, 1).Put(84, State(9));
        PutTree(v2, 100, treeVersion);
        Session s;
        s.vars.shySwitch = 1; // left alone by version 2
        const std::string what = "payload v2, tree v" + std::to_string(treeVersion);
        const std::size_t runs = treeVersion == 2 ? 272 : treeVersion == 1 ? 136 : 120;
        // For tree version 1 the end is 100 + 136 + 10 = 246, well inside the 382-byte blob.
        ASSERT_EQ(s.vars.Deserialize(v2.begin(), v2.end(), nullptr), v2.begin() + 100 + runs + 10) << what;
        ExpectFilledTree(s, what.c_str());
        EXPECT_EQ(s.vars.cachingCounter, 7) << what;
        EXPECT_EQ(s.vars.cachingRefValue, 0.5) << what;
        EXPECT_EQ(s.vars.cachingValuesValid, 1) << what;
        EXPECT_EQ(s.vars.shySwitch, 1) << what;
        ASSERT_EQ(s.vars.rememberedStates.size(), 1u) << what;
        EXPECT_EQ(std::memcmp(&s.vars.rememberedStates[0], v2.begin() + 84, 16), 0) << what;

        // The version-2 branch on its own reads the same.
        Session direct;
        ASSERT_EQ(direct.vars.DeserializeVer2(v2.begin(), v2.end(), nullptr), v2.begin() + 100 + runs + 10)
            << what;
        ExpectFilledTree(direct, what.c_str());
        EXPECT_EQ(direct.vars.cachingCounter, 7) << what;
    }

    // Version 0: no header, a bare tree image from the payload's start.
    for (int treeVersion : {2, 1, 0}) {
        Blob v0(272 + 10);
        // None of the three images has a 1 at offset 8 (they hold 426144, 0x1111 and 0x2222
        // there), so the header check fails and the blob is read as header-less.
        PutTree(v0, 0, treeVersion);
        Session s;
        // Stale values are set first, so the zeros expected below prove a reset and not just
        // untouched defaults.
        s.vars.cachingCounter = 5;
        s.vars.cachingValuesValid = 1;
        s.vars.rememberedStates = {State(3)};
        const std::string what = "payload v0, tree v" + std::to_string(treeVersion);
        ASSERT_NE(s.vars.Deserialize(v0.begin(), v0.end(), nullptr), nullptr) << what;
        ExpectFilledTree(s, what.c_str());
        EXPECT_EQ(s.vars.cachingCounter, 0) << what;
        EXPECT_EQ(s.vars.cachingValuesValid, 0) << what;
        EXPECT_TRUE(s.vars.rememberedStates.empty()) << what;

        // The header-less branch on its own reads the same.
        Session direct;
        ASSERT_NE(direct.vars.DeserializeVer0(v0.begin(), v0.end(), nullptr), nullptr) << what;
        ExpectFilledTree(direct, what.c_str());
    }
}

TEST(SeqPayload, ValidityOfIncomingPayloads) {
    struct Case {
        int32_t one, version, marker;
        int expected;
    };
    // The results are 0 for the current version, 1 for an older one that can still be read, 2 for
    // a version outside 0 to 3, and 3 when the leading 1 or the marker is wrong, whatever the
    // version says.
    for (const Case& c :
         {Case{1, 3, 31415926, 0}, Case{1, 2, 31415926, 1}, Case{1, 0, 31415926, 1}, Case{1, 4, 31415926, 2},
          Case{1, -1, 31415926, 2}, Case{2, 3, 31415926, 3}, Case{1, 3, 0, 3}}) {
        Blob b(96);
        b.Put(8, c.one).Put(12, c.version).Put(16, c.marker);
        EXPECT_EQ(CheckIncomingStructValidity(b.begin(), b.end()), c.expected) << c.version;
    }
    Blob small(12);
    EXPECT_EQ(CheckIncomingStructValidity(small.begin(), small.end()), 3);
}

TEST(SeqPayload, NewerVersionLoadsNothing) {
    Blob b = GoldenV3();
    b.Put<int32_t>(12, 4);
    Session s;
    // Returning the start means that nothing was consumed, which keeps a newer version apart from
    // a damaged payload, where the result is null.
    EXPECT_EQ(s.vars.Deserialize(b.begin(), b.end(), nullptr), b.begin());
    EXPECT_EQ(s.tree().generalState, 0u);
    EXPECT_EQ(s.vars.cachingValuesValid, 0);
}

TEST(SeqPayload, DamagedPayloadsAreRefusedAndChangeNothing) {
    const Blob good = GoldenV3();
    const std::size_t base = 108;
    struct Case {
        const char* name;
        Blob blob;
    };
    auto with = [&](auto change) {
        Blob b = good;
        change(b);
        return b;
    };
    // Each case damages a fresh copy of the good image. The huge count matters on its own:
    // 0x7fffffff * 16 does not fit in 32 bits, so a bounds check multiplying in that width could
    // wrap and pass. In the version-2 case 50 states would end at 84 + 800 = 884, past the 390
    // bytes.
    const Case cases[] = {
        {"header cut short", with([](Blob& b) { b.b.resize(60); })},
        {"state count past the end", with([](Blob& b) { b.Put<int32_t>(88, 1000); })},
        {"negative state count", with([](Blob& b) { b.Put<int32_t>(88, -1); })},
        {"huge state count", with([](Blob& b) { b.Put<int32_t>(88, 0x7fffffff); })},
        {"tree image cut short", with([](Blob& b) { b.b.resize(200); })},
        {"node run past the end", with([&](Blob& b) { b.Put<int32_t>(base + 64, 1 << 30); })},
        {"negative UI run", with([&](Blob& b) { b.Put<int32_t>(base + 120, -2); })},
        {"runs one byte short", with([](Blob& b) { b.b.pop_back(); })},
        {"v2 state count past the end", with([](Blob& b) { b.Put<int32_t>(12, 2).Put<int32_t>(80, 50); })},
        {"bare tree image too short", Blob(40)},
    };
    for (const Case& c : cases) {
        Session s;
        Fill(s);
        // Fill() sets 0x7777 here, but ExpectFilledTree wants 0 as after a load. Clearing it lets
        // the same check prove that a refused payload left the tree as it was.
        s.tree().knownStates.state = 0;
        // Some of the damage lies behind a valid header and state list, so nothing may be stored
        // in the session until the whole payload has been checked.
        EXPECT_EQ(s.vars.Deserialize(c.blob.begin(), c.blob.end(), nullptr), nullptr) << c.name;
        ExpectFilledTree(s, c.name);
        EXPECT_EQ(s.vars.cachingCounter, 12) << c.name;
        EXPECT_EQ(s.vars.rememberedStates.size(), 1u) << c.name;
    }
}
