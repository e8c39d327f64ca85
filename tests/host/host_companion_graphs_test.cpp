// The companion's copy and paste of graph values (functions 14 to 19) between two controls effects of
// the real plug-ins: what is kept, what a paste writes, and that it is one undo step.
#include "host/include/Quorvale_Suite.h"
#include "host/src/host.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr const char* kTransformControls = "KM_Qorvle_cntrls_transform_1";
// The transform build's colour graph and line graph.
constexpr int kColourGraph = 82;
// Both numbers are stream indices of the same effect: the tests use them to ask the stream suite
// for a stream and to index the instance's own stream list.
constexpr int kLineGraph = 83;
// This stream holds no arbitrary data, which makes it the input that the graph copy and paste have
// to refuse.
constexpr int kFloatParam = 7;

// A flat data block with the payload: magic at 8, unique number at 24, length at 32, inline flag.
std::vector<uint8_t> Block(uint64_t uid, const std::vector<uint8_t>& payload) {
    // The size is a 48-byte header, the payload and 8 spare bytes, so a 32-byte payload gives 88
    // bytes. The zero fill covers each header field that is not written below, and the spare bytes
    // keep &b[48] a valid element even for an empty payload.
    std::vector<uint8_t> b(48 + payload.size() + 8, 0);
    const int32_t one = 1, magic = 31415926, length = int32_t(payload.size());
    std::memcpy(&b[0], &one, 4);
    std::memcpy(&b[4], &one, 4);
    std::memcpy(&b[8], &magic, 4);
    std::memcpy(&b[24], &uid, 8);
    std::memcpy(&b[32], &length, 4);
    b[36] = 1;
    std::memcpy(&b[48], payload.data(), payload.size());
    return b;
}
// Appends the raw bytes of v, so the argument's type decides how many bytes are written. Counts
// are cast to int32_t by the callers for that reason: a plain size_t would put 8 bytes into a
// 4-byte field on a 64-bit build.
template <class T> void Put(std::vector<uint8_t>& out, T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}
// The payload is mode, point count, then an x and y float for each point. Three points give 8 + 3
// * 8 = 32 bytes, and the count sits 4 bytes in, which the damaged-block test relies on.
std::vector<uint8_t> LinePayload(int32_t mode, const std::vector<std::pair<float, float>>& points) {
    std::vector<uint8_t> p;
    Put(p, mode);
    Put(p, int32_t(points.size()));
    for (auto [x, y] : points) {
        Put(p, x);
        Put(p, y);
    }
    return p;
}
// Five 32-bit integers come first, the last being the entry count, then the floats of each entry
// in order. Three entries of five floats give 20 + 60 = 80 bytes. Nothing checks the entry length,
// so a caller must pass five floats per entry.
std::vector<uint8_t> ColourPayload(int32_t mode, const std::vector<std::vector<float>>& entries) {
    std::vector<uint8_t> p;
    for (int32_t v : {1, 1, 31415926, mode, int32_t(entries.size())})
        Put(p, v);
    for (const auto& e : entries)
        for (float f : e)
            Put(p, f);
    return p;
}
// Reads the number back from the offset where Block puts it. The block must hold at least 32
// bytes, as there is no size check.
uint64_t UidOf(const std::vector<uint8_t>& block) {
    uint64_t uid = 0;
    std::memcpy(&uid, &block[24], 8);
    return uid;
}
// Cuts the payload out by the length stored in the header, so spare bytes after it do not take
// part in a comparison. The block must really hold 48 + length bytes.
std::vector<uint8_t> PayloadOf(const std::vector<uint8_t>& block) {
    int32_t length = 0;
    std::memcpy(&length, &block[32], 4);
    return std::vector<uint8_t>(block.begin() + 48, block.begin() + 48 + length);
}

class CompanionGraphs : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        // The check comes before the host is made, so a skipped test leaves h null. The error_code
        // overload reports a failed lookup as "does not exist" instead of throwing.
        if (!std::filesystem::exists(
                std::filesystem::path(QUORVALE_PLUGIN_DIR) / "Quorvale_controls_transform.so", ec))
            GTEST_SKIP() << "the controls plug-ins are not built in " << QUORVALE_PLUGIN_DIR;
        h = std::make_unique<host::Host>(host::Host::Options::recordingCalls());
        std::string err;
        ASSERT_GT(h->loadPlugins(QUORVALE_PLUGIN_DIR, &err), 0) << err;
        host::Plugin* plugin = h->findPlugin(kTransformControls);
        ASSERT_NE(plugin, nullptr);
        host::Comp* comp = h->newComp("Comp", 64, 32, 25, 2)->comp.get();
        host::Layer* layer = h->addSolid(*comp, "Solid", {1, 1, 1, 1}, 64, 32);
        // Both instances are the same plug-in on one layer: the tests copy from a and paste into
        // b.
        ASSERT_EQ(h->applyEffect(*layer, *plugin, &a), PF_Err_NONE);
        ASSERT_EQ(h->applyEffect(*layer, *plugin, &b), PF_Err_NONE);
        companion =
            static_cast<const QRV_QuorvaleSuite1*>(h->findSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1));
        streams = static_cast<const AEGP_StreamSuite9*>(h->findSuite(kAEGPStreamSuite, 9));
        ASSERT_TRUE(companion && streams);
    }
    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp too, and then there is no host to close.
        if (!h)
            return;
        // Streams go back before the host exits. If SetUp stopped before the stream suite was
        // found, the list is empty and the null suite pointer is not used.
        for (AEGP_StreamRefH s : held)
            streams->AEGP_DisposeStream(s);
        // The errors are read after exit() so that those reported during the shutdown fail the
        // test as well.
        h->exit();
        for (auto& e : h->errors)
            ADD_FAILURE() << e;
    }

    // The returned reference is noted in held and given back in TearDown, so a test can pass the
    // result straight into a call and must not dispose of it itself.
    AEGP_StreamRefH Stream(host::EffectInstance* e, int index) {
        AEGP_StreamRefH s = nullptr;
        EXPECT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, reinterpret_cast<AEGP_EffectRefH>(e), index, &s),
                  0);
        held.push_back(s);
        return s;
    }
    std::vector<uint8_t> Stored(host::EffectInstance* e, int index) {
        return h->handleBytes(e->streams[size_t(index)].value.arb);
    }
    // setParam leaves the caller's handle with the caller, so the handle made here is disposed of
    // once the value has been set.
    void Store(host::EffectInstance* e, int index, const std::vector<uint8_t>& block) {
        host::Value v;
        v.arb = h->handleFromBytes(block);
        ASSERT_EQ(h->setParam(*e, index, v), PF_Err_NONE);
        h->disposePFHandle(v.arb);
    }
    bool CanPaste(A_Err (*fn)(A_u_char*)) {
        // 7 is neither yes nor no, so a function that leaves the byte untouched does not read as
        // "can paste".
        A_u_char can = 7;
        EXPECT_EQ(fn(&can), 0);
        return can == 1;
    }

    std::unique_ptr<host::Host> h;
    host::EffectInstance* a = nullptr;
    host::EffectInstance* b = nullptr;
    const QRV_QuorvaleSuite1* companion = nullptr;
    const AEGP_StreamSuite9* streams = nullptr;
    std::vector<AEGP_StreamRefH> held;
};

TEST_F(CompanionGraphs, ACopiedGraphPastesWithAFreshUidAsOneUndoStep) {
    struct Case {
        const char* name;
        int index;
        std::vector<uint8_t> payload;
        A_Err (*copy)(AEGP_StreamRefH);
        A_Err (*paste)(AEGP_StreamRefH);
        A_Err (*canPaste)(A_u_char*);
        A_Err (*otherCanPaste)(A_u_char*);
        bool otherCopied; // the other kind was copied by an earlier case
    };
    // The order of the rows matters. The line graph runs first, when no colour graph has been
    // copied; by the second row a line graph has been, so the expected answer for the other kind
    // changes from false to true.
    const Case cases[] = {
        {"line graph", kLineGraph, LinePayload(3, {{0, 0.5f}, {0.4f, 1}, {0.9f, 0.25f}}),
         companion->QRV_LineGraphCopy, companion->QRV_LineGraphPaste, companion->QRV_LineGraphCanPaste,
         companion->QRV_ColorGraphCanPaste, false},
        {"colour graph", kColourGraph,
         ColourPayload(0, {{0, 1, 0, 0, 1}, {0.5f, 0, 1, 0, 0.5f}, {1, 0, 0, 1, 1}}),
         companion->QRV_ColorGraphCopy, companion->QRV_ColorGraphPaste, companion->QRV_ColorGraphCanPaste,
         companion->QRV_LineGraphCanPaste, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CanPaste(c.canPaste)) << "nothing copied yet";
        Store(a, c.index, Block(4242, c.payload));
        ASSERT_EQ(c.copy(Stream(a, c.index)), 0);
        EXPECT_TRUE(CanPaste(c.canPaste));
        EXPECT_EQ(CanPaste(c.otherCanPaste), c.otherCopied) << "each kind has a copy of its own";

        // Taken after the set-up change to a, so the step count compared below grows by the paste
        // alone.
        const std::vector<uint8_t> before = Stored(b, c.index);
        const size_t steps = h->undoStack().size();
        ASSERT_EQ(c.paste(Stream(b, c.index)), 0);
        const std::vector<uint8_t> pasted = Stored(b, c.index);
        EXPECT_EQ(PayloadOf(pasted), c.payload);
        // The pasted value must carry neither the source's number nor the 0 of an unnumbered
        // block.
        EXPECT_NE(UidOf(pasted), 4242u);
        EXPECT_NE(UidOf(pasted), 0u);
        EXPECT_EQ(h->undoStack().size(), steps + 1);
        ASSERT_TRUE(h->undo());
        // The whole block is compared, so undo must bring back the old unique number as well as
        // the old payload.
        EXPECT_EQ(Stored(b, c.index), before);

        // A second paste is a value of its own.
        ASSERT_EQ(c.paste(Stream(b, c.index)), 0);
        // The undo above put b back, so this paste works from the copy that is still kept, and it
        // must draw another number than the first paste did.
        EXPECT_NE(UidOf(Stored(b, c.index)), UidOf(pasted));
    }
}

TEST_F(CompanionGraphs, AValueOfAnotherKindIsNotKeptAndNothingIsPastedWithoutACopy) {
    // A colour graph handed to the line-graph copy, and a line graph to the colour copy.
    Store(a, kColourGraph, Block(1, ColourPayload(0, {{0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}})));
    // Handing over the wrong kind is not an error: the call returns 0, and only the can-paste
    // answer shows that nothing was kept.
    ASSERT_EQ(companion->QRV_LineGraphCopy(Stream(a, kColourGraph)), 0);
    EXPECT_FALSE(CanPaste(companion->QRV_LineGraphCanPaste));
    // Nothing has been stored in a's line graph yet, so this offers the value the effect was
    // applied with.
    ASSERT_EQ(companion->QRV_ColorGraphCopy(Stream(a, kLineGraph)), 0);
    EXPECT_FALSE(CanPaste(companion->QRV_ColorGraphCanPaste));

    const std::vector<uint8_t> before = Stored(b, kLineGraph);
    const size_t steps = h->undoStack().size();
    // With no copy to paste, the call still reports success, but it must leave the value alone and
    // add no undo step.
    EXPECT_EQ(companion->QRV_LineGraphPaste(Stream(b, kLineGraph)), 0);
    EXPECT_EQ(Stored(b, kLineGraph), before);
    EXPECT_EQ(h->undoStack().size(), steps);

    // A damaged block (a count that does not fit) is not kept either; an earlier copy stays.
    Store(a, kLineGraph, Block(2, LinePayload(0, {{0, 1}, {1, 1}})));
    ASSERT_EQ(companion->QRV_LineGraphCopy(Stream(a, kLineGraph)), 0);
    std::vector<uint8_t> damaged = Block(3, LinePayload(0, {{0, 1}, {1, 1}}));
    const int32_t count = 1000;
    // Byte 52 is the point count: 48 of header plus 4 for the mode. The stored length stays at 24
    // bytes, while 1000 points would need 8 + 8000.
    std::memcpy(&damaged[52], &count, 4);
    Store(a, kLineGraph, damaged);
    ASSERT_EQ(companion->QRV_LineGraphCopy(Stream(a, kLineGraph)), 0);
    ASSERT_EQ(companion->QRV_LineGraphPaste(Stream(b, kLineGraph)), 0);
    // Had the damaged block replaced the earlier copy, the count in this payload would be 1000
    // instead of 2.
    EXPECT_EQ(PayloadOf(Stored(b, kLineGraph)), LinePayload(0, {{0, 1}, {1, 1}}));

    // A stream that holds no arbitrary data is refused.
    EXPECT_EQ(companion->QRV_LineGraphCopy(Stream(a, kFloatParam)), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(companion->QRV_LineGraphPaste(Stream(b, kFloatParam)), PF_Err_BAD_CALLBACK_PARAM);
}

} // namespace
