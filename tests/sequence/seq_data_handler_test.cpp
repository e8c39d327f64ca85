// The sequence-data handler: live and flat handles through setup, flatten, get-flattened, resetup
// and setdown; session memory; stored headers of both versions; damaged stored data.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/sequence/GR_AE_SeqDataHandler.h"
#include "tests/sequence/test_session.h"
#include "tests/support/fake_host.h"

namespace {

// gtest builds a new fixture for each test, so handler, host and handle start empty every time.
// The tests send commands with Call, then read the result in two ways: the raw bytes of the handle
// through Header, Block and Copy, and the session memory through Session.
struct SeqData : ::testing::Test {
    FakeHost host;
    PF_UtilCallbacks utils{};
    PF_InData in{};
    PF_OutData out{};
    TestSeqHandler handler;

    void SetUp() override {
        // The create and dispose counters are static and outlive a fixture, so without this reset
        // the absolute counts expected below would depend on which tests ran before.
        TestSession::Reset();
        host.FillUtils(utils);
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
    }

    // The host's hand-over: out_data starts as the live handle, the returned one becomes live.
    PF_Err Call(PF_Cmd cmd, void* extra = nullptr) {
        out.sequence_data = in.sequence_data;
        const PF_Err err = handler.AECall(cmd, &in, &out, extra);
        // The hand-back happens on failure too, so a failing command may replace in.sequence_data.
        // A test that expects an error keeps its own copy of the handle and puts it back.
        in.sequence_data = out.sequence_data;
        return err;
    }

    // Works on live and flat handles alike. The header is copied out, so its values stay usable
    // after a later command disposes the handle. The handle must hold at least a whole header,
    // since the size is not checked here.
    GR_AE_SeqData Header(PF_Handle h) {
        GR_AE_SeqData header;
        std::memcpy(&header, utils.host_lock_handle(h), sizeof header);
        return header;
    }
    // Points into the handle's own storage: writes through it change the handle in place, and it
    // must not be used once the handle is disposed.
    char* Bytes(PF_Handle h) { return static_cast<char*>(utils.host_lock_handle(h)); }
    // Takes every byte the host reports for the handle, so the snapshot can be compared after the
    // handle itself is gone.
    std::vector<char> Copy(PF_Handle h) {
        const char* b = Bytes(h);
        return std::vector<char>(b, b + utils.host_get_handle_size(h));
    }
    // Builds a handle of exactly bytes.size() bytes, as a host would from a stored project.
    // Nothing is padded, so a truncated vector reaches the handler truncated.
    PF_Handle HandleOf(const std::vector<char>& bytes) {
        PF_Handle h = utils.host_new_handle(bytes.size());
        std::memcpy(utils.host_lock_handle(h), bytes.data(), bytes.size());
        return h;
    }
    // Looks the session up again on each use instead of caching it, because flatten ends the
    // session and resetup makes another. The pointer from an earlier call must not be kept across
    // those commands.
    TestSession* Session() {
        return static_cast<TestSession*>(GR_AE_SeqDataHandler::SessionDataOf(&in, in.sequence_data));
    }
    // Fits version-1 handles only, where the flat block starts at 136. In a version-0 handle the
    // block starts at 186.
    GRFX_ArbDataHeader Block(PF_Handle h) {
        GRFX_ArbDataHeader block;
        std::memcpy(&block, Bytes(h) + 136, sizeof block);
        return block;
    }
};

} // namespace

TEST_F(SeqData, SetupMakesALiveHeaderAndSessionData) {
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    ASSERT_NE(in.sequence_data, nullptr);
    const GR_AE_SeqData h = Header(in.sequence_data);
    EXPECT_EQ(h.tag, 426144);
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.magic, 314159);
    EXPECT_EQ(h.flat, 0);
    EXPECT_EQ(h.fresh, 1);
    EXPECT_EQ(h.side, 1);
    EXPECT_EQ(h.identification.layerID, -1);
    EXPECT_EQ(h.identification.effectIndex, -1);
    EXPECT_NE(h.instanceUID, 0u);
    // The session-memory record names the handler that owns the memory, which ties a live handle
    // to this handler object.
    EXPECT_EQ(h.sessionMem.handlerUID, handler.HandlerUID());

    TestSession* s = Session();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->instanceUID, h.instanceUID);
    EXPECT_EQ(s->retainCount, 1u);
    EXPECT_EQ(s->linked, 0);
    EXPECT_EQ(TestSession::creates, 1);
    EXPECT_EQ(handler.MemHandler().LiveList().size(), 1u);

    // A second instance gets its own UID and memory.
    PF_Handle first = in.sequence_data;
    // With a null handle Call passes null in both in_data and out_data, as for an instance that
    // has no data yet. The first handle stays alive through the local variable.
    in.sequence_data = nullptr;
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    EXPECT_NE(Header(in.sequence_data).instanceUID, Header(first).instanceUID);
    EXPECT_EQ(handler.MemHandler().LiveList().size(), 2u);
}

TEST_F(SeqData, FlattenThenResetupKeepsTheInstanceAndItsData) {
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    Session()->text = "graph and switches";
    // The ids are set in the session only, while the live header still has the -1 from setup.
    // Finding 7 in the flat header below therefore shows that flatten carries the session's
    // identification over.
    Session()->identification.layerID = 7;
    Session()->identification.effectIndex = 2;
    // Read before flatten, which disposes the live handle holding it.
    const uint64_t uid = Header(in.sequence_data).instanceUID;

    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
    EXPECT_EQ(host.LiveHandles(), 1u); // the live handle was disposed
    EXPECT_TRUE(handler.MemHandler().LiveList().empty());
    EXPECT_EQ(TestSession::disposes, 1);
    const GR_AE_SeqData flat = Header(in.sequence_data);
    EXPECT_EQ(flat.flat, 1);
    EXPECT_EQ(flat.instanceUID, uid);
    EXPECT_EQ(flat.identification.layerID, 7);
    // A flat handle has no live header, so code that asks for one gets null and cannot mistake
    // stored bytes for a running instance.
    EXPECT_EQ(GR_AE_SeqDataHandler::LiveHeader(&in, in.sequence_data), nullptr);
    const GRFX_ArbDataHeader block = Block(in.sequence_data);
    EXPECT_EQ(block.magic, 31415926);
    EXPECT_EQ(block.uid, 0u);
    EXPECT_EQ(block.inlineFlag, 1);
    // The block counts the session record's size on top of what the serialiser writes.
    EXPECT_EQ(block.length, int32_t(sizeof(TestSession) + 4 + 18));
    // The handle is the 136-byte header, the 48-byte block header, the block length checked above
    // and 8 further bytes at the end.
    EXPECT_EQ(utils.host_get_handle_size(in.sequence_data), 136 + 48 + sizeof(TestSession) + 4 + 18 + 8);

    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
    EXPECT_EQ(host.LiveHandles(), 1u); // the flat handle was disposed
    const GR_AE_SeqData live = Header(in.sequence_data);
    EXPECT_EQ(live.flat, 0);
    EXPECT_EQ(live.fresh, 1);
    EXPECT_EQ(live.instanceUID, uid);
    EXPECT_EQ(live.side, 1);
    ASSERT_NE(Session(), nullptr);
    EXPECT_EQ(Session()->text, "graph and switches");
    // The new session gets its UID from the stored header, so the instance is recognised as the
    // same one after the round trip.
    EXPECT_EQ(Session()->instanceUID, uid);
    EXPECT_EQ(Session()->identification.layerID, 7);
    EXPECT_EQ(Session()->identification.effectIndex, 2);
    EXPECT_EQ(Session()->retainCount, 1u);

    EXPECT_EQ(Call(PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
    EXPECT_EQ(in.sequence_data, nullptr);
    EXPECT_EQ(host.LiveHandles(), 0u);
    EXPECT_TRUE(handler.MemHandler().LiveList().empty());
    // Setup and resetup each made a session, and flatten and setdown each ended one. Equal counts
    // show that none was left behind or disposed twice.
    EXPECT_EQ(TestSession::creates, TestSession::disposes);
}

TEST_F(SeqData, GetFlattenedTwiceLeavesTheLiveHandleAndGivesEqualCopies) {
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    Session()->text = "abc";
    PF_Handle live = in.sequence_data;
    std::vector<char> copies[2];
    for (std::vector<char>& copy : copies) {
        // AECall is used directly because Call would store the flat copy in in.sequence_data and
        // lose the live handle. Starting from null proves that the handle found afterwards was put
        // there by this command.
        out.sequence_data = nullptr;
        ASSERT_EQ(handler.AECall(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, &in, &out, nullptr), PF_Err_NONE);
        ASSERT_NE(out.sequence_data, nullptr);
        EXPECT_NE(out.sequence_data, live);
        EXPECT_EQ(Header(out.sequence_data).flat, 1);
        EXPECT_EQ(Header(out.sequence_data).instanceUID, Header(live).instanceUID);
        copy = Copy(out.sequence_data);
        // The copy belongs to the caller, so it is disposed here as the host would do.
        utils.host_dispose_handle(out.sequence_data);
    }
    EXPECT_EQ(in.sequence_data, live);
    // A retain count still at 1 after two calls shows that get-flattened keeps no extra reference
    // to the session.
    EXPECT_EQ(Session()->retainCount, 1u);
    EXPECT_EQ(Session()->text, "abc");
    // The payloads agree (the header's run-time payload address and session record aside).
    EXPECT_EQ(std::vector<char>(copies[0].begin() + 136, copies[0].end()),
              std::vector<char>(copies[1].begin() + 136, copies[1].end()));
}

TEST_F(SeqData, ResetupOfALiveHandleOnlyMarksItFresh) {
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    PF_Handle live = in.sequence_data;
    TestSession* s = Session();
    // Setup already leaves fresh at 1. Without clearing it first, the check after resetup would
    // pass even if resetup did nothing.
    reinterpret_cast<GR_AE_SeqData*>(Bytes(live))->fresh = 0;
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
    EXPECT_EQ(in.sequence_data, live);
    EXPECT_EQ(Header(live).fresh, 1);
    // The same session pointer and a create count still at 1 show that no session was rebuilt on
    // the way.
    EXPECT_EQ(Session(), s);
    EXPECT_EQ(TestSession::creates, 1);
}

TEST_F(SeqData, ResetupReplacesAnotherLiveHandleInOutData) {
    // Undo: the host hands the stored flat copy in in_data and the instance's live handle in out_data.
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    Session()->text = "before";
    out.sequence_data = nullptr;
    ASSERT_EQ(handler.AECall(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, &in, &out, nullptr), PF_Err_NONE);
    PF_Handle flat = out.sequence_data;
    // Changes only the live session. The flat copy still says "before", so the text found after
    // resetup tells which of the two was used.
    Session()->text = "after";

    out.sequence_data = in.sequence_data;
    in.sequence_data = flat;
    ASSERT_EQ(handler.AECall(PF_Cmd_SEQUENCE_RESETUP, &in, &out, nullptr), PF_Err_NONE);
    in.sequence_data = out.sequence_data;
    EXPECT_EQ(Session()->text, "before");
    // One handle and one session remain: the stored copy and the replaced live handle are both
    // gone, and the single dispose counted below is the replaced session.
    EXPECT_EQ(host.LiveHandles(), 1u);
    EXPECT_EQ(handler.MemHandler().LiveList().size(), 1u);
    EXPECT_EQ(TestSession::disposes, 1);
}

TEST_F(SeqData, ResetupReadsAVersionZeroHeader) {
    // Version 0: identification at 120, UID at 176, fresh flag at 185, flat block from 186.
    const std::string text = "old";
    // The payload is 4 + 3 = 7 bytes, a length and "old", and the block size is worked out from
    // that. The vector is zero-filled, so every header field not written below reads as zero.
    std::vector<char> bytes(186 + GRFX_ArbBlockSize(4 + text.size()), 0);
    const int32_t tag = 426144, version = 0, magic = 314159, layerID = 31, effectIndex = 4;
    const uint64_t uid = 0x1234567890ull;
    std::memcpy(&bytes[0], &tag, 4);
    // Byte 4 is the flat flag, which marks these bytes as stored data.
    bytes[4] = 1;
    std::memcpy(&bytes[8], &version, 4);
    std::memcpy(&bytes[12], &magic, 4);
    // Inside the identification record the layer ID sits at 8 and the effect index at 40, so they
    // land at 128 and 160 of the handle.
    std::memcpy(&bytes[120 + 8], &layerID, 4);
    std::memcpy(&bytes[120 + 40], &effectIndex, 4);
    std::memcpy(&bytes[176], &uid, 8);
    // Stored as 0 on purpose, so that the 1 expected after resetup must come from the handler and
    // not from the file.
    bytes[185] = 0;
    std::vector<char> payload(4 + text.size());
    const int32_t n = int32_t(text.size());
    std::memcpy(payload.data(), &n, 4);
    std::memcpy(payload.data() + 4, text.data(), text.size());
    GRFX_WriteArbBlock(&bytes[186], 0, 0, payload.data(), payload.size());

    in.sequence_data = HandleOf(bytes);
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
    const GR_AE_SeqData h = Header(in.sequence_data);
    // The older layout is only read: the live handle built from it has a version-1 header.
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.instanceUID, uid);
    EXPECT_EQ(h.identification.layerID, 31);
    EXPECT_EQ(h.fresh, 1);
    ASSERT_NE(Session(), nullptr);
    EXPECT_EQ(Session()->text, "old");
    EXPECT_EQ(Session()->instanceUID, uid);
    EXPECT_EQ(Session()->identification.effectIndex, 4);
    EXPECT_EQ(host.LiveHandles(), 1u);
}

TEST_F(SeqData, RenderOnlyFlagAloneMakesARenderCopy) {
    // The render side 2 is expected only when the flag stands alone. With one more bit set the
    // side is 1, so a plain bit test on the flag would fail the second case.
    for (const auto& [flags, side] : {std::pair<A_long, int32_t>{PF_InFlag_PROJECT_IS_RENDER_ONLY, 2},
                                      std::pair<A_long, int32_t>{PF_InFlag_PROJECT_IS_RENDER_ONLY | 4, 1},
                                      std::pair<A_long, int32_t>{0, 1}}) {
        in = PF_InData{};
        // Resetting in_data clears the flags of the previous round, so setup and flatten run
        // without them. It also wipes the callbacks and the suite pointer, which have to be filled
        // in again.
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
        ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
        ASSERT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
        // Set only now, because it is the resetup below whose choice of side is being checked.
        in.in_flags = flags;
        ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
        EXPECT_EQ(Header(in.sequence_data).side, side) << flags;
        Call(PF_Cmd_SEQUENCE_SETDOWN);
    }
    EXPECT_EQ(host.LiveHandles(), 0u);
}

TEST_F(SeqData, SetdownOfAFlatHandleLeavesSessionMemoryAlone) {
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    PF_Handle other = in.sequence_data; // a second, live instance
    in.sequence_data = nullptr;
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
    // The session left over is that of the other instance. The flattened one lost its session at
    // flatten, so its setdown has only a handle to dispose.
    EXPECT_EQ(handler.MemHandler().LiveList().size(), 1u);
    EXPECT_EQ(host.LiveHandles(), 1u);
    in.sequence_data = other;
    EXPECT_EQ(Session()->retainCount, 1u);
}

TEST_F(SeqData, OtherCommandsPassUntouched) {
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    PF_Handle live = in.sequence_data;
    const std::vector<char> before = Copy(live);
    // Of the commands below only PF_Cmd_EVENT is sent with an extra, and a draw event is enough
    // for it.
    PF_EventExtra draw{};
    draw.e_type = PF_Event_DRAW;
    for (PF_Cmd cmd : {PF_Cmd_ABOUT, PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_USER_CHANGED_PARAM,
                       PF_Cmd_UPDATE_PARAMS_UI, PF_Cmd_EVENT, PF_Cmd_COMPLETELY_GENERAL,
                       PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER, PF_Cmd_RESERVED_25}) {
        EXPECT_EQ(Call(cmd, cmd == PF_Cmd_EVENT ? &draw : nullptr), PF_Err_NONE) << cmd;
        EXPECT_EQ(in.sequence_data, live) << cmd;
        // Compares the whole handle byte by byte, so a change to any header field, the fresh flag
        // included, would show.
        EXPECT_EQ(Copy(live), before) << cmd;
    }
    EXPECT_EQ(host.LiveHandles(), 1u);
    EXPECT_EQ(handler.MemHandler().LiveList().size(), 1u);
    EXPECT_EQ(handler.MemHandler().InstanceCount(), 0u);
}

TEST_F(SeqData, DamagedStoredDataGivesACleanInstance) {
    // A flat handle with a sound header whose block is then damaged one way or another.
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    Session()->text = "stored";
    const uint64_t uid = Header(in.sequence_data).instanceUID;
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
    // Copied before setdown disposes the handle. Every damaged case starts from these bytes.
    const std::vector<char> good = Copy(in.sequence_data);
    Call(PF_Cmd_SEQUENCE_SETDOWN);

    // The change is made on a copy, so each case has just its own damage and the order of the
    // cases does not matter.
    auto damaged = [&](auto change) {
        std::vector<char> b = good;
        change(b);
        return b;
    };
    auto put32 = [](std::vector<char>& b, std::size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    // keepsUID says whether the header is still sound enough for its UID to be taken over. The
    // text defaults to empty because a payload that cannot be read must leave a clean session.
    struct Case {
        const char* name;
        std::vector<char> bytes;
        bool keepsUID;
        const char* text = ""; // what the instance holds afterwards
    };
    // Damage to the header (size, tag, magic, version) loses the UID, while damage behind offset
    // 136 keeps it. In the block, 8 is the marker, 32 the length, 36 the inline flag and 48 the
    // start of the payload, here the text length. The cut at 136 + 20 ends inside the 48-byte
    // block header. The version-0 case is cut to 150 bytes, short of the UID that layout has at
    // 176.
    const Case cases[] = {
        {"too small for a header", std::vector<char>(good.begin(), good.begin() + 12), false},
        {"wrong tag", damaged([&](auto& b) { put32(b, 0, 1234); }), false},
        {"wrong magic", damaged([&](auto& b) { put32(b, 12, 1); }), false},
        {"block cut short", std::vector<char>(good.begin(), good.begin() + 136 + 20), true},
        {"block marker lost", damaged([&](auto& b) { put32(b, 136 + 8, 0); }), true},
        {"block length past the end", damaged([&](auto& b) { put32(b, 136 + 32, 1 << 30); }), true},
        {"negative block length", damaged([&](auto& b) { put32(b, 136 + 32, -5); }), true},
        {"block by address", damaged([&](auto& b) { b[136 + 36] = 0; }), true},
        {"payload length past its block", damaged([&](auto& b) { put32(b, 136 + 48, 1 << 20); }), true},
        {"version-0 header without its tail", damaged([&](auto& b) {
             put32(b, 8, 0);
             b.resize(150);
         }),
         false},
        // Stored bytes that claim to be live name no memory of this handler: read as flat ones.
        {"live flag on stored bytes", damaged([&](auto& b) { b[4] = 0; }), true, "stored"},
    };
    for (const Case& c : cases) {
        in.sequence_data = HandleOf(c.bytes);
        ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE) << c.name;
        ASSERT_NE(Session(), nullptr) << c.name;
        EXPECT_EQ(Session()->text, c.text) << c.name;
        EXPECT_NE(Session()->instanceUID, 0u) << c.name;
        // Where the UID is lost, the new value is not predictable, so the check above only asks
        // that it is not zero.
        if (c.keepsUID) {
            EXPECT_EQ(Session()->instanceUID, uid) << c.name;
        }
        Call(PF_Cmd_SEQUENCE_SETDOWN);
    }
    // Resetup without any handle must still give a working instance.
    in.sequence_data = nullptr;
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE) << "no handle";
    EXPECT_NE(Session(), nullptr);
    Call(PF_Cmd_SEQUENCE_SETDOWN);
    // These totals cover all rounds: no damaged handle, replacement handle or session may be left
    // over from any case.
    EXPECT_EQ(host.LiveHandles(), 0u);
    EXPECT_TRUE(handler.MemHandler().LiveList().empty());
    EXPECT_EQ(TestSession::creates, TestSession::disposes);
}

TEST_F(SeqData, FlattenWithoutMemoryKeepsTheLiveHandle) {
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    Session()->text = "kept";
    PF_Handle live = in.sequence_data;
    // From here on the fake host hands out null instead of new handles.
    host.nullPFHandle = true;
    EXPECT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_INTERNAL_STRUCT_DAMAGED);
    // Call has copied out_data back despite the error, so the live handle is put back before the
    // session is looked up.
    in.sequence_data = live;
    EXPECT_EQ(Session()->text, "kept");
    out.sequence_data = nullptr;
    // Unlike flatten, get-flattened reports no error when memory runs out. The null handle in
    // out_data is the only sign of it.
    EXPECT_EQ(handler.AECall(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, &in, &out, nullptr), PF_Err_NONE);
    EXPECT_EQ(out.sequence_data, nullptr);
    EXPECT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_INTERNAL_STRUCT_DAMAGED);
    host.nullPFHandle = false;
    in.sequence_data = live;
    // After three failed commands the session still has its single reference and the host its
    // single handle, so the failures neither lost nor leaked anything.
    EXPECT_EQ(Session()->retainCount, 1u);
    EXPECT_EQ(host.LiveHandles(), 1u);
}

TEST_F(SeqData, FlattenOfAFlatHandleHandsOnItsBytes) {
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    Session()->text = "twice";
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
    const std::vector<char> flat = Copy(in.sequence_data);
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
    // A second flatten must not wrap or rewrite data that is already flat. Equal bytes show this,
    // and the resetup below shows that they can still be read.
    EXPECT_EQ(Copy(in.sequence_data), flat);
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
    EXPECT_EQ(Session()->text, "twice");
}

TEST_F(SeqData, MissingHandleSuiteIsTheMissingSuiteError) {
    // Has to come before the first command, so that the handler never gets to see the suite.
    host.missing.insert(kPFHandleSuite);
    // A different error from the failed allocation, which gives PF_Err_INTERNAL_STRUCT_DAMAGED.
    EXPECT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_BAD_CALLBACK_PARAM);
}
