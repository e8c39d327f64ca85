// Stored sequence data of the main effect from older writers, kept as fixed files in golden/:
//   seqdata_payload_v2.bin  version-1 header, flat block, payload version 2 with a version-2 tree image
//   seqdata_v0.bin          version-0 header, flat block, payload without header (a bare tree image)
// Both carry a stale session-memory record and a stored payload address, which are never followed.
// Each is turned back into a live instance by the main effect's handler, then flattened again as
// version 3 and read back.
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/AE/main/MainEffectTreeData.h"
#include "Quorvale_effect/AE/main/QorvaleEffectSeqDataHandler.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "tests/support/fake_host.h"

namespace {

// Opened in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, which the test rejects before using it.
std::vector<char> ReadGolden(const char* name) {
    std::ifstream f(std::string(QUORVALE_SOURCE_DIR) + "/tests/sequence/golden/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

// Builds the string from pointer and length because a run may contain zero bytes, as the
// known-states record does. A null run reads as an empty string.
std::string RunText(const MainEffectTreeRun& r) {
    return r.bytes != nullptr ? std::string(r.bytes, std::size_t(r.length)) : std::string();
}

// The known-states record both files hold: one controls effect {UID, data state, UI state}.
std::string KnownStates() {
    // 4 bytes of count and three 8-byte values make 28. The values follow the count without
    // padding, which is why they are copied in by offset and not through a struct.
    std::string k(28, '\0');
    const int32_t count = 1;
    const uint64_t v[3] = {0xA1A2A3A4A5A6A7A8ull, 0xB1, 0xC1};
    std::memcpy(&k[0], &count, 4);
    std::memcpy(&k[4], v, 24);
    return k;
}

// What an instance must hold after loading one file. The same values are checked again after the
// round trip through version 3, except for the caching flag.
struct Expected {
    const char* file;
    uint64_t uid;
    int32_t layerID, layerIndex, compItemID, effectIndex;
    int32_t cachingCounter;
    double cachingRef;
    uint8_t cachingValid;
    std::size_t states;
    uint64_t general, provisional, generalAtProvisional;
    uint8_t provisionalFlag;
    uint64_t mainUID, nodeState, uiState;
    std::string node, ui, provisionalKnown;
};

// The initialisers are positional, so their order must follow the fields of Expected. The
// version-0 row has zeros for the caching values and the state count, since its payload is a bare
// tree image without them. The two rows also differ in provisionalKnown: four zero bytes are a
// stored record with a count of 0, while the empty string is no record at all.
const Expected kGolden[] = {
    {"seqdata_payload_v2.bin",
     0x0123456789ABCDEFull,
     3,
     1,
     7,
     0,
     4321,
     0.375,
     1,
     2,
     0x1000000000000002ull,
     0x2000000000000003ull,
     0x1000000000000002ull,
     1,
     0x3000000000000004ull,
     0x4000000000000005ull,
     0x5000000000000006ull,
     "NODE-DATA",
     "UI-DATA",
     std::string(4, '\0')},
    {"seqdata_v0.bin",
     0x0FEDCBA987654321ull,
     4,
     2,
     8,
     1,
     0,
     0,
     0,
     0,
     0x1100000000000012ull,
     0x2200000000000013ull,
     0x1100000000000012ull,
     0,
     0x3300000000000014ull,
     0x4400000000000015ull,
     0x5500000000000016ull,
     "NODES",
     "",
     ""},
};

// gtest finds this function through the namespace of Expected and prints the file name in place of
// the raw bytes of the struct.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.file;
}

struct Golden : ::testing::TestWithParam<Expected> {
    FakeHost host;
    PF_UtilCallbacks utils{};
    PF_InData in{};
    PF_OutData out{};
    // Held by pointer so that TearDown can destroy the handler before it counts the remaining
    // handles.
    QorvaleEffectSeqDataHandler* handler = nullptr;

    void SetUp() override {
        host.FillUtils(utils);
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
        handler = new QorvaleEffectSeqDataHandler();
    }
    void TearDown() override {
        // The handle is null if a test stopped before it made one. Setdown has to run while the
        // handler still exists.
        if (in.sequence_data != nullptr) {
            Call(PF_Cmd_SEQUENCE_SETDOWN);
        }
        delete handler;
        // Counted last, so it also covers handles that the handler gives back only in its
        // destructor.
        EXPECT_EQ(host.LiveHandles(), 0u);
    }
    PF_Err Call(PF_Cmd cmd) {
        out.sequence_data = in.sequence_data;
        const PF_Err err = handler->AECall(cmd, &in, &out, nullptr);
        in.sequence_data = out.sequence_data;
        return err;
    }
    PF_Handle HandleOf(const std::vector<char>& bytes) {
        PF_Handle h = utils.host_new_handle(bytes.size());
        std::memcpy(utils.host_lock_handle(h), bytes.data(), bytes.size());
        return h;
    }
    GR_AE_SeqData Header() {
        GR_AE_SeqData h;
        std::memcpy(&h, utils.host_lock_handle(in.sequence_data), sizeof h);
        return h;
    }

    // Checks header, session and tree data against one row. It runs twice per file, and `what`
    // tells the two passes apart in a failure message. The pass after version 3 expects valid
    // caching values even for the version-0 file, whose first load leaves them invalid.
    void ExpectLoaded(const Expected& e, const std::string& what, bool storedAsVersion3) {
        SequenceDataVars* s = CastSequenceData(&in);
        ASSERT_NE(s, nullptr) << what;
        ASSERT_NE(s->treeData, nullptr) << what;
        const GR_AE_SeqData h = Header();
        EXPECT_EQ(h.instanceUID, e.uid) << what;
        EXPECT_EQ(s->instanceUID, e.uid) << what;
        EXPECT_EQ(s->identification.layerID, e.layerID) << what;
        EXPECT_EQ(s->identification.layerIndex, e.layerIndex) << what;
        EXPECT_EQ(s->identification.compItemID, e.compItemID) << what;
        EXPECT_EQ(s->identification.effectIndex, e.effectIndex) << what;
        EXPECT_EQ(s->cachingCounter, e.cachingCounter) << what;
        EXPECT_EQ(s->cachingRefValue, e.cachingRef) << what;
        // A version-3 payload always carries valid caching values.
        EXPECT_EQ(s->cachingValuesValid, storedAsVersion3 ? 1 : e.cachingValid) << what;
        EXPECT_EQ(s->rememberedStates.size(), e.states) << what;
        EXPECT_EQ(s->shySwitch, 0) << what; // neither older payload carries it
        const MainEffectTreeData& t = *s->treeData;
        EXPECT_EQ(t.generalState, e.general) << what;
        EXPECT_EQ(t.provisionalGeneralState, e.provisional) << what;
        EXPECT_EQ(t.generalStateAtProvisional, e.generalAtProvisional) << what;
        EXPECT_EQ(t.provisionalFlag, e.provisionalFlag) << what;
        EXPECT_EQ(t.mainEffectUID, e.mainUID) << what;
        EXPECT_EQ(t.nodeData.state, e.nodeState) << what;
        EXPECT_EQ(t.uiData.state, e.uiState) << what;
        // The known states have their bytes but a state of 0 after loading, unlike the node and UI
        // data, whose stored states are kept.
        EXPECT_EQ(t.knownStates.state, 0u) << what;
        EXPECT_EQ(RunText(t.nodeData), e.node) << what;
        EXPECT_EQ(RunText(t.uiData), e.ui) << what;
        EXPECT_EQ(RunText(t.knownStates), KnownStates()) << what;
        EXPECT_EQ(RunText(t.provisionalKnownStates), e.provisionalKnown) << what;
    }
};

} // namespace

TEST_P(Golden, OlderStoredDataLoadsAndComesBackAsVersionThree) {
    const Expected& e = GetParam();
    const std::vector<char> bytes = ReadGolden(e.file);
    ASSERT_FALSE(bytes.empty()) << e.file;
    in.sequence_data = HandleOf(bytes);
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
    ExpectLoaded(e, "loaded", false);
    // The stale session-memory record of the file names nothing of this handler.
    EXPECT_EQ(handler->MemHandler().LiveList().size(), 1u);

    // Flattened again: a version-3 payload behind the header, which keeps the UID.
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
    // The payload starts at 136 + 48 = 184. The pointer goes into the flat handle, so it is of use
    // only until the resetup below replaces that handle.
    const char* payload = static_cast<const char*>(utils.host_lock_handle(in.sequence_data)) + 136 + 48;
    int32_t one = 0, version = 0, marker = 0;
    std::memcpy(&one, payload + 8, 4);
    std::memcpy(&version, payload + 12, 4);
    std::memcpy(&marker, payload + 16, 4);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(version, 3);
    EXPECT_EQ(marker, 31415926);
    EXPECT_EQ(Header().instanceUID, e.uid);

    // This time the handler reads its own version-3 output, so a value lost in writing or in
    // reading shows up in the second check.
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
    ExpectLoaded(e, "after version 3", true);
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so the file names with their dots cannot serve. Index 0 relies on
                             // the order of kGolden, and a further row would need a name of its
                             // own because names must be unique.
                             return info.index == 0 ? std::string("PayloadVersion2")
                                                    : std::string("Version0");
                         });
