// What the host layer holds on to and what it lets escape: undo groups keep one "before" per stream,
// the call recording is off unless asked for and bounded, a failure inside a suite function is an
// error code, values set on parameters stay in their range, and files are replaced whole.
#include "host_fixture.h"

#include "framework/files/io/atomic_file.h"
#include "framework/files/io/checked_file.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The undo group's changes of one stream of one instance.
size_t streamChanges(const host::UndoGroup& g, const host::EffectInstance& e, int index) {
    return size_t(std::count_if(g.changes.begin(), g.changes.end(), [&](const host::UndoChange& c) {
        return c.instance_uid == e.uid && c.index == index && c.presence == host::UndoChange::kNoPresence;
    }));
}

std::string scratch(const std::string& name) {
    const std::string d = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-reliability/" + name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(dir))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Thousands of keys set in one undo group (as a preset does) keep one "before" of the stream, the
// stream as the group found it; undo and redo still give the stream before and after.
TEST_F(HostFixture, KeysSetInOneUndoGroupKeepOneCopyOfTheStream) {
    host::EffectInstance* e = apply();
    ASSERT_NE(e, nullptr);
    auto* ss = suite<AEGP_StreamSuite7>(kAEGPStreamSuite, 9);
    auto* ks = suite<AEGP_KeyframeSuite3>(kAEGPKeyframeSuite, 4);
    AEGP_StreamRefH s = nullptr;
    ASSERT_EQ(ss->AEGP_GetNewEffectStreamByIndex(0, reinterpret_cast<AEGP_EffectRefH>(e), P_AMOUNT, &s), 0);
    constexpr int kKeys = 2000;
    h->startUndoGroup("Keys");
    for (int k = 0; k < kKeys; ++k) {
        // Inserted from the end backwards and set: every insert lands before the others.
        A_Time t{A_long(kKeys - 1 - k), 100};
        AEGP_KeyframeIndex i = -1;
        ASSERT_EQ(ks->AEGP_InsertKeyframe(s, AEGP_LTimeMode_LayerTime, &t, &i), 0);
        ASSERT_EQ(i, 0);
        AEGP_StreamValue2 v{};
        v.val.one_d = double((kKeys - 1 - k) % 100);
        ASSERT_EQ(ks->AEGP_SetKeyframeValue(s, i, &v), 0);
    }
    // Through the host's driver as well: a key at an existing time is that key.
    host::Value v;
    v.v[0] = 42;
    ASSERT_EQ(h->setParam(*e, P_AMOUNT, v, 7.0), PF_Err_NONE); // frame 700
    h->endUndoGroup();
    ASSERT_EQ(e->streams[P_AMOUNT].keys.size(), size_t(kKeys));
    EXPECT_EQ(e->streams[P_AMOUNT].keys[700].value.v[0], 42);

    const host::UndoGroup& g = h->undoStack().back();
    EXPECT_EQ(streamChanges(g, *e, P_AMOUNT), 1u);
    EXPECT_TRUE(g.changes.front().before.keys.empty());
    EXPECT_EQ(g.changes.front().after.keys.size(), size_t(kKeys));

    ASSERT_TRUE(h->undo());
    EXPECT_TRUE(e->streams[P_AMOUNT].keys.empty());
    ASSERT_TRUE(h->redo());
    ASSERT_EQ(e->streams[P_AMOUNT].keys.size(), size_t(kKeys));
    EXPECT_EQ(e->streams[P_AMOUNT].keys[1].value.v[0], 1);
    EXPECT_EQ(e->streams[P_AMOUNT].keys[700].value.v[0], 42);

    // Keys inserted, found and deleted in a second group: again one change; undo brings them back.
    h->startUndoGroup("Fewer keys");
    for (int k = 0; k < 10; ++k)
        ASSERT_EQ(ks->AEGP_DeleteKeyframe(s, 0), 0);
    h->endUndoGroup();
    EXPECT_EQ(streamChanges(h->undoStack().back(), *e, P_AMOUNT), 1u);
    EXPECT_EQ(e->streams[P_AMOUNT].keys.size(), size_t(kKeys - 10));
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(e->streams[P_AMOUNT].keys.size(), size_t(kKeys));
    ss->AEGP_DisposeStream(s);
}

// A change outside any group is a group of its own; a group that deletes and re-adds an instance
// records the streams of the instance it brought back anew.
TEST_F(HostFixture, EachUndoGroupHoldsItsOwnBefore) {
    host::EffectInstance* e = apply();
    ASSERT_NE(e, nullptr);
    host::Value v;
    for (double x : {10.0, 20.0, 30.0}) {
        v.v[0] = x;
        ASSERT_EQ(h->setParam(*e, P_AMOUNT, v), PF_Err_NONE);
    }
    const size_t groups = h->undoStack().size();
    ASSERT_GE(groups, 3u);
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(e->streams[P_AMOUNT].value.v[0], 20);
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(e->streams[P_AMOUNT].value.v[0], 10);
}

// Recording calls is for tests: off by default, bounded when on; what is dropped is counted.
TEST(HostRecording, CallsAreRecordedOnlyWhenAskedAndUpToTheBound) {
    host::Host off;
    off.record("Call", "a");
    EXPECT_TRUE(off.calls.empty());
    EXPECT_FALSE(off.recordingCalls());
    off.setRecordCalls(true);
    off.record("Call", "b");
    ASSERT_EQ(off.calls.size(), 1u);
    EXPECT_EQ(off.calls[0].args, "b");
}

TEST(HostRecording, TheRecordingStopsAtItsBound) {
    host::Host::Options o;
    o.record_calls = true;
    o.max_calls = 3;
    host::Host h(o);
    for (int i = 0; i < 10; ++i)
        h.record("Call", std::to_string(i));
    EXPECT_EQ(h.calls.size(), 3u);
    EXPECT_EQ(h.calls.back().args, "2");
    EXPECT_EQ(h.calls_dropped, 7u);
    EXPECT_EQ(h.countCalls("Call"), 3u);
}

// Suite functions the plug-ins call never let an exception out: an allocation failure inside one
// is PF_Err_OUT_OF_MEMORY (4), anything else PF_Err_INTERNAL_STRUCT_DAMAGED; functions without an
// error code answer zero.
namespace {
int g_throw = 0; // 1: std::bad_alloc, 2: std::runtime_error
A_Err throwingSuiteFunction(int) {
    if (g_throw == 1)
        throw std::bad_alloc();
    if (g_throw == 2)
        throw std::runtime_error("broken");
    return 0;
}
void* throwingPointerFunction() {
    throw std::bad_alloc();
}
} // namespace

TEST(HostSuites, AnExceptionInsideASuiteFunctionBecomesAnErrorCode) {
    auto fn = host::locked<throwingSuiteFunction>;
    g_throw = 0;
    EXPECT_EQ(fn(0), 0);
    g_throw = 1;
    EXPECT_EQ(fn(0), PF_Err_OUT_OF_MEMORY);
    g_throw = 2;
    EXPECT_EQ(fn(0), PF_Err_INTERNAL_STRUCT_DAMAGED);
    g_throw = 0;
    EXPECT_EQ(host::locked<throwingPointerFunction>(), nullptr);
    EXPECT_EQ(host::HostLock::depth(), 0);
}

// Values set on a parameter through the host's driver, the stream suite or the keyframe suite are
// kept within the parameter's valid range; each value changed is noted once.
TEST_F(HostFixture, ValuesSetOnParametersStayInTheirValidRange) {
    host::EffectInstance* e = apply();
    ASSERT_NE(e, nullptr);
    auto* ss = suite<AEGP_StreamSuite7>(kAEGPStreamSuite, 9);
    auto* ks = suite<AEGP_KeyframeSuite3>(kAEGPKeyframeSuite, 4);
    AEGP_StreamRefH amount = nullptr, enable = nullptr, centre = nullptr;
    ASSERT_EQ(ss->AEGP_GetNewEffectStreamByIndex(0, reinterpret_cast<AEGP_EffectRefH>(e), P_AMOUNT, &amount),
              0);
    ASSERT_EQ(ss->AEGP_GetNewEffectStreamByIndex(0, reinterpret_cast<AEGP_EffectRefH>(e), P_ENABLE, &enable),
              0);
    ASSERT_EQ(ss->AEGP_GetNewEffectStreamByIndex(0, reinterpret_cast<AEGP_EffectRefH>(e), P_CENTRE, &centre),
              0);
    struct Case {
        const char* name;
        AEGP_StreamRefH stream;
        int index;
        double set, kept; // "Amount" is a slider 0 to 100 (default 50), "Enable" a checkbox
        bool noted;
    } cases[] = {
        {"inside", amount, P_AMOUNT, 70, 70, false},        {"above", amount, P_AMOUNT, 1e8, 100, true},
        {"below", amount, P_AMOUNT, -5, 0, true},           {"not a number", amount, P_AMOUNT, NAN, 50, true},
        {"infinite", amount, P_AMOUNT, -INFINITY, 0, true}, {"checkbox", enable, P_ENABLE, 7, 1, true},
        {"point", centre, P_CENTRE, 1e12, 1e9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h->clamped.clear();
        AEGP_StreamValue2 v{};
        v.val.one_d = c.set;
        v.val.two_d.x = c.set;
        ASSERT_EQ(ss->AEGP_SetStreamValue(0, c.stream, &v), 0);
        EXPECT_EQ(e->streams[size_t(c.index)].value.v[0], c.kept);
        EXPECT_EQ(h->clamped.size(), c.noted ? 1u : 0u);
        // The host's driver keeps it the same way.
        host::Value hv;
        hv.v[0] = c.set;
        ASSERT_EQ(h->setParam(*e, c.index, hv), PF_Err_NONE);
        EXPECT_EQ(e->streams[size_t(c.index)].value.v[0], c.kept);
    }
    // A keyframe's value as well.
    A_Time t{50, 100};
    AEGP_KeyframeIndex i = -1;
    ASSERT_EQ(ks->AEGP_InsertKeyframe(amount, AEGP_LTimeMode_LayerTime, &t, &i), 0);
    AEGP_StreamValue2 v{};
    v.val.one_d = 1e20;
    ASSERT_EQ(ks->AEGP_SetKeyframeValue(amount, i, &v), 0);
    EXPECT_EQ(e->streams[P_AMOUNT].keys[size_t(i)].value.v[0], 100);
    ASSERT_FALSE(h->clamped.empty());
    EXPECT_NE(h->clamped.back().find("parameter 1 (\"Amount\"): 1e+20 set as 100 (valid range 0 to 100)"),
              std::string::npos)
        << h->clamped.back();
    for (AEGP_StreamRefH s : {amount, enable, centre})
        ss->AEGP_DisposeStream(s);
}

// A project saved under a name whose old fixed temporary name ("OUT.tmp") is taken, or is a link,
// is written all the same; nothing but the project is left in the folder.
TEST_F(HostFixture, AProjectIsWrittenUnderAUniqueTemporaryName) {
    const std::string dir = scratch("unique-temp");
    const std::string path = dir + "/out.json";
    fs::create_directory(path + ".tmp"); // in the way of a fixed name
    fs::create_symlink(dir + "/elsewhere", dir + "/.out.json.tmp");
    std::string err;
    ASSERT_EQ(h->save(path, &err), PF_Err_NONE) << err;
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{".out.json.tmp", "out.json", "out.json.tmp"}));
    EXPECT_FALSE(fs::exists(dir + "/elsewhere"));
    EXPECT_EQ(h->open(path, &err), PF_Err_NONE) << err;
    // A folder where the project should go: refused, named, nothing left behind.
    const std::string folder = dir + "/folder.json";
    fs::create_directory(folder);
    EXPECT_NE(h->save(folder, &err), PF_Err_NONE);
    EXPECT_EQ(err.rfind(folder + ": cannot write", 0), 0u) << err;
    EXPECT_EQ(filesIn(dir),
              (std::vector<std::string>{".out.json.tmp", "folder.json", "out.json", "out.json.tmp"}));
}

// Under a file-size limit (a full disk behaves the same) a project or frame write fails with one
// error naming the file, the file it replaces is untouched and no temporary file stays. In a child
// process, which sets the limit for itself.
TEST_F(HostFixture, AWriteThatRunsOutOfRoomLeavesTheOldFileWhole) {
    const std::string dir = scratch("file-size-limit");
    const std::string project = dir + "/project.json", frame = dir + "/frame.png";
    std::string err;
    ASSERT_EQ(h->save(project, &err), PF_Err_NONE) << err;
    std::mt19937 noise(7); // pictures of noise: they do not compress
    host::Image picture;
    picture.allocate(64, 64, 8);
    for (uint8_t& b : picture.bytes)
        b = uint8_t(noise());
    ASSERT_TRUE(host::writePng(frame, picture, &err)) << err;
    const std::string old_project = slurp(project), old_frame = slurp(frame);
    // A bigger project: more layers than the first one had.
    for (int i = 0; i < 20; ++i)
        h->addSolid(*comp, "Solid " + std::to_string(i), {1, 0.5, 0.5, 0.5}, 64, 32);
    picture.allocate(128, 128, 8);
    for (uint8_t& b : picture.bytes)
        b = uint8_t(noise());
    const rlim_t limit = rlim_t(std::min(old_project.size(), old_frame.size())) + 16;

    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl;
            getrlimit(RLIMIT_FSIZE, &rl);
            rl.rlim_cur = limit;
            if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
                std::_Exit(2);
            std::string perr;
            std::string ferr;
            const bool project_failed = h->save(project, &perr) != PF_Err_NONE;
            const bool frame_failed = !host::writePng(frame, picture, &ferr);
            std::fprintf(stderr, "[%s] [%s]\n", perr.c_str(), ferr.c_str());
            const bool named = perr.rfind(project + ": cannot write: File too large", 0) == 0 &&
                               ferr.rfind(frame + ": ", 0) == 0;
            std::_Exit(project_failed && frame_failed && named ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(slurp(project), old_project);
    EXPECT_EQ(slurp(frame), old_frame);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"frame.png", "project.json"}));
    // Without the limit both are written.
    ASSERT_EQ(h->save(project, &err), PF_Err_NONE) << err;
    ASSERT_TRUE(host::writePng(frame, picture, &err)) << err;
    EXPECT_NE(slurp(project), old_project);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"frame.png", "project.json"}));
}

// Files replace their old selves keeping their permissions.
TEST(HostFiles, AReplacedFileKeepsItsPermissions) {
    const std::string dir = scratch("permissions");
    const std::string path = dir + "/file.txt";
    std::string err;
    ASSERT_TRUE(qrv_io::writeFileAtomically(path, "one", &err)) << err;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(qrv_io::writeFileAtomically(path, "two", &err)) << err;
    EXPECT_EQ(slurp(path), "two");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"file.txt"}));
}

// What a preset or a script writes through the suites stays inside the ranges the project reader
// takes, each value changed noted once; a project that would not read back is never renamed into
// place, and the file it would replace is left as it was.
TEST_F(HostFixture, WhatTheSuitesWriteReadsBack) {
    const std::string dir = scratch("read-back");
    const std::string path = dir + "/project.json";
    auto* cs = suite<AEGP_CompSuite14>(kAEGPCompSuite, 14);
    auto* ss = suite<AEGP_StreamSuite7>(kAEGPStreamSuite, 7);
    auto* ks = suite<AEGP_KeyframeSuite3>(kAEGPKeyframeSuite, 4);
    auto* ms = suite<AEGP_LayerMaskSuite6>(kAEGPLayerMaskSuite, 6);
    auto* mo = suite<AEGP_MaskOutlineSuite3>(kAEGPMaskOutlineSuite, 3);
    const auto compH = reinterpret_cast<AEGP_CompH>(comp);
    h->clamped.clear();

    // A null far away, with a keyframe further still.
    AEGP_LayerH null = nullptr;
    ASSERT_EQ(cs->AEGP_CreateNullInComp("Null", compH, nullptr, &null), 0);
    AEGP_StreamRefH position = nullptr;
    ASSERT_EQ(ss->AEGP_GetNewLayerStream(0, null, AEGP_LayerStream_POSITION, &position), 0);
    AEGP_StreamValue2 v{};
    v.val.three_d = {3e9, 20, -4e12};
    ASSERT_EQ(ss->AEGP_SetStreamValue(0, position, &v), 0);
    const A_Time late{INT32_MAX, 1}; // far past what the composition's time scale holds
    AEGP_KeyframeIndex key = -1;
    ASSERT_EQ(ks->AEGP_InsertKeyframe(position, AEGP_LTimeMode_LayerTime, &late, &key), 0);
    v.val.three_d = {1, NAN, 2};
    ASSERT_EQ(ks->AEGP_SetKeyframeValue(position, key, &v), 0);
    ss->AEGP_DisposeStream(position);
    // A solid wider than a composition may be, with a mask vertex at the top of A_long.
    AEGP_LayerH solid = nullptr;
    ASSERT_EQ(cs->AEGP_CreateSolidInComp("Wide", 100000, 10, nullptr, compH, nullptr, &solid), 0);
    AEGP_MaskRefH mask = nullptr;
    ASSERT_EQ(ms->AEGP_CreateNewMask(solid, &mask, nullptr), 0);
    AEGP_StreamRefH outline = nullptr;
    ASSERT_EQ(ss->AEGP_GetNewMaskStream(0, mask, AEGP_MaskStream_OUTLINE, &outline), 0);
    AEGP_StreamValue2 ov{};
    ASSERT_EQ(ss->AEGP_GetNewStreamValue(0, outline, AEGP_LTimeMode_LayerTime, nullptr, 0, &ov), 0);
    ASSERT_EQ(mo->AEGP_CreateVertex(ov.val.mask, 0), 0);
    const AEGP_MaskVertex far{2147483647, 5, 0, 0, 0, 0};
    ASSERT_EQ(mo->AEGP_SetMaskOutlineVertexInfo(ov.val.mask, 0, &far), 0);
    ASSERT_EQ(ss->AEGP_SetStreamValue(0, outline, &ov), 0);
    ss->AEGP_DisposeStreamValue(&ov);
    ss->AEGP_DisposeStream(outline);
    ms->AEGP_DisposeMask(mask);

    const std::vector<std::string> notes = {
        "layer \"Null\" stream 1 (\"Position\") [0]: 3000000000 set as 1000000000 (valid range -1000000000 "
        "to "
        "1000000000)",
        "layer \"Null\" stream 1 (\"Position\"): a keyframe time: 2147483647 set as 858993.4588 (valid range "
        "-858993.4588 to 858993.4588)",
        "layer \"Null\" stream 1 (\"Position\") [1]: nan set as 0 (valid range -1000000000 to 1000000000)",
        "solid \"Wide\" width: 100000 set as 30000 (valid range 1 to 30000)",
        "layer \"Wide\" mask \"Mask 1\" vertex 0: 2147483647 set as 1000000000 (valid range -1000000000 to "
        "1000000000)",
    };
    EXPECT_EQ(h->clamped, notes);
    std::string err;
    ASSERT_EQ(h->saveReadBack(path, &err), PF_Err_NONE) << err;
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"project.json"});
    // The project open now is the one read back.
    host::Layer* null_back = h->firstComp()->layers[1].get();
    EXPECT_EQ(null_back->name, "Null");
    EXPECT_EQ(null_back->stream(AEGP_LayerStream_POSITION)->value.v[0], 1e9);
    EXPECT_EQ(null_back->stream(AEGP_LayerStream_POSITION)->value.v[2], -1e9);
    EXPECT_EQ(h->firstComp()->layers[0]->masks.at(0)->outline.vertices.at(0).x, 1e9);

    // A value put into the model behind the suites' back: the file would not read, so it is not
    // written, and the error names the value as opening it would.
    const std::string before = slurp(path);
    h->firstComp()->layers[1]->stream(AEGP_LayerStream_POSITION)->value.v[0] = 3e9;
    EXPECT_NE(h->saveReadBack(path, &err), PF_Err_NONE);
    EXPECT_EQ(
        err, path + ": not written, the project would not read back: compositions[0].layers[1].streams.\"1\"."
                    "value[0]: 3000000000 is out of range (-1000000000 to 1000000000)");
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"project.json"});
}
