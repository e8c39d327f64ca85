// Random and mutated inputs for every reader of stored data in the framework: the JSON parser, saved
// object records and flat data blocks. Every input sits in a heap block of exactly its own size, so
// the sanitizers see any read past its end. Each run draws new inputs (tests/support/fuzz_seed.h).
// Run with `ctest -L fuzz`.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/serialize/BasicDataFacilities.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/serialize/GR_UIGlobalData.h"
#include "tests/framework_data/arb_host_fake.h"
#include "tests/support/fuzz_seed.h"

namespace {

using Bytes = std::vector<unsigned char>;

// An input in a block of exactly its size.
class ExactBlock {
public:
    // An empty input still gets a one-byte allocation, so data() hands out a real pointer while
    // size() reports 0.
    explicit ExactBlock(const Bytes& bytes)
        : size_(bytes.size()), data_(new char[bytes.size() ? bytes.size() : 1]) {
        // The data pointer of an empty vector may be null, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (!bytes.empty())
            std::memcpy(data_.get(), bytes.data(), bytes.size());
    }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::unique_ptr<char[]> data_;
};

// Mutations of a seed: flipped bits, replaced, inserted and removed bytes, a cut, a spliced repeat.
Bytes Mutate(const Bytes& seed, std::mt19937& rng, const std::string& alphabet) {
    Bytes out = seed;
    // One to four steps build on each other. Each step reads n afresh, because an earlier one may
    // have grown, shortened or emptied the bytes.
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        const std::size_t n = out.size();
        switch (rng() % 6) {
        case 0:
            // An empty buffer skips the step, since rng() % n would divide by zero.
            if (n > 0)
                out[rng() % n] ^= static_cast<unsigned char>(1u << (rng() % 8));
            break;
        case 1:
            if (n > 0)
                out[rng() % n] = static_cast<unsigned char>(alphabet[rng() % alphabet.size()]);
            break;
        case 2:
            // An insertion has n + 1 possible places, the end included, so it also works on an
            // empty buffer.
            out.insert(out.begin() + static_cast<long>(n > 0 ? rng() % (n + 1) : 0),
                       static_cast<unsigned char>(alphabet[rng() % alphabet.size()]));
            break;
        case 3:
            if (n > 0)
                out.erase(out.begin() + static_cast<long>(rng() % n));
            break;
        case 4:
            if (n > 0)
                out.resize(rng() % n);
            break;
        default:
            if (n > 1) {
                const std::size_t from = rng() % n;
                // With n = 10 and from = 7, len is 1 to 3, so the piece ends at the last byte at
                // the furthest.
                const std::size_t len = 1 + rng() % (n - from);
                // The piece is copied out first because vector::insert must not be given iterators
                // into the vector it changes.
                const Bytes piece(out.begin() + static_cast<long>(from),
                                  out.begin() + static_cast<long>(from + len));
                out.insert(out.begin() + static_cast<long>(rng() % (out.size() + 1)), piece.begin(),
                           piece.end());
            }
            break;
        }
    }
    return out;
}

Bytes RandomBytes(std::mt19937& rng, const std::string& alphabet, std::size_t maxLength) {
    Bytes out(rng() % (maxLength + 1));
    // About one byte in four takes any of the 256 values. The others come from the alphabet, which
    // makes meaningful characters far more frequent than in plain noise.
    for (auto& b : out)
        b = rng() % 4 == 0 ? static_cast<unsigned char>(rng())
                           : static_cast<unsigned char>(alphabet[rng() % alphabet.size()]);
    return out;
}

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// ---------------------------------------------------------------------------------------------------
// JSON

std::string WriteJson(const GRFX_JsonItem& item) {
    std::string out;
    item.Stringify(&out);
    return out;
}

// Parses, writes, parses the output again and writes it again: the two texts must agree. Returns
// whether the input was complete text.
bool CheckJson(const Bytes& input) {
    const ExactBlock block(input);
    GRFX_JsonItem first;
    const bool complete = first.Parse(block.data(), block.size());
    // The tree is written even after a failed parse, so the writer also meets half-built trees.
    const std::string written = WriteJson(first);
    if (!complete)
        return false;
    const ExactBlock again(ToBytes(written));
    GRFX_JsonItem second;
    // The two written texts are compared with each other and not with the input, because writing
    // changes the form: .5 comes back as 0.500000.
    EXPECT_TRUE(second.Parse(again.data(), again.size())) << written;
    EXPECT_EQ(WriteJson(second), written);
    return true;
}

TEST(FuzzJson, RandomAndMutatedTexts) {
    const std::string alphabet = "{}[]\":,.-0123456789eEtrufalsnNTFU\\/bvx \n\t'_ab";
    const std::string seeds[] = {
        R"({"a": 1, "b": [true, null, "x"], "c": {"d": {"e": "deep"}}})",
        R"({unquoted: -12.5 missing: "commas" arr: [1 2 3] esc: "\u00e9\"\\\n\uD83D\uDE00\U1F600"})",
        R"([[[[{"k": []}]]], {}, "", "\b\t\n\v\r\'\\", FALSE, Null, .5])",
        "{\n\"x\":2.000000,\n\"s\":\"it\\'s\"}\n",
    };
    const test_support::FuzzSeed seed;
    std::mt19937 rng(seed.value());
    int complete = 0;
    // A round checks one random text and one mutation of each of the four seeds, 50000 calls in a
    // full run. The first failure ends the loop.
    for (int i = 0; i < 10000 && !HasFailure(); ++i) {
        complete += CheckJson(RandomBytes(rng, alphabet, 64));
        // Inside this loop seed names a text and hides the FuzzSeed of the same name, which has
        // done its work once rng is set up.
        for (const std::string& seed : seeds)
            complete += CheckJson(Mutate(ToBytes(seed), rng, alphabet));
    }
    // Both the refusing and the accepting paths were taken often.
    EXPECT_GT(complete, 10000);
    // With the bound above, 10001 to 44999 of the 50000 inputs must be complete, so a parser that
    // takes or refuses nearly everything fails here.
    EXPECT_LT(complete, 45000);
}

// ---------------------------------------------------------------------------------------------------
// Saved object records

class FuzzLeaf : public BasicDataFacilities {
public:
    explicit FuzzLeaf(GR_UIGlobalData* g) : BasicDataFacilities(g) {}
    const char* GetClassName() const override { return "FuzzLeaf"; }
    // The added 8 must match the bytes that Serialize appends for value, a double. SaveRecord
    // sizes its buffer by this sum.
    std::size_t SerializeGetSize() override { return BasicDataFacilities::SerializeGetSize() + 8; }
    char* Serialize(char* out) override {
        return GRFX_WriteRecord(BasicDataFacilities::Serialize(out), value);
    }
    // Reads in the order Serialize writes, base part first. A null from the base is passed on and
    // value stays as it was.
    const char* Deserialize(const char* in, const char* end) override {
        in = BasicDataFacilities::Deserialize(in, end);
        return in != nullptr ? GRFX_ReadRecord(in, end, value) : nullptr;
    }
    double value = 0;
};

class FuzzBranch : public BasicDataFacilities {
public:
    explicit FuzzBranch(GR_UIGlobalData* g) : BasicDataFacilities(g) {
        writeChildren = true;
        readChildren = true;
    }
    const char* GetClassName() const override { return "FuzzBranch"; }
};

Bytes SaveRecord(GRFX_SerializingClass& root) {
    Bytes bytes(root.SerializeGetSize(), 0);
    char* end = root.Serialize(reinterpret_cast<char*>(bytes.data()));
    // Serialize has to end exactly at the size announced before it. A shorter result would leave
    // unused zero bytes in the record.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(end), bytes.data() + bytes.size());
    return bytes;
}

// Loads; a loaded tree saves into bytes that load and save again into the same bytes. Returns
// whether the input loaded.
bool CheckRecord(const Bytes& input, GR_UIGlobalData& global) {
    const ExactBlock block(input);
    std::string error;
    GRFX_SerializingClass* root = GRFX_LoadObjectTree(&global, block.data(), block.size(), nullptr, &error);
    if (root == nullptr) {
        EXPECT_FALSE(error.empty());
        return false;
    }
    const Bytes saved = SaveRecord(*root);
    // The first tree is gone before the second is loaded, so the second cannot share objects with
    // it.
    delete root;
    const ExactBlock again(saved);
    GRFX_SerializingClass* second = GRFX_LoadObjectTree(&global, again.data(), again.size(), nullptr, &error);
    EXPECT_NE(second, nullptr) << error;
    if (second != nullptr) {
        // The reference is the first save and not the input: the test asks for a stable saved
        // form, not for an echo of mutated bytes.
        EXPECT_EQ(SaveRecord(*second), saved);
    }
    delete second;
    return true;
}

TEST(FuzzRecords, RandomAndMutatedSavedTrees) {
    // Both classes are registered with a factory before the first load, as a class name in a
    // record has to lead to an object of that class.
    GRFX_RegisterClass("FuzzLeaf", &GRFX_MakeClass<FuzzLeaf>);
    GRFX_RegisterClass("FuzzBranch", &GRFX_MakeClass<FuzzBranch>);
    GR_UIGlobalData global;

    // Seeds: a few trees with children, friends and the plain base class.
    std::vector<Bytes> seeds;
    {
        FuzzBranch root(&global);
        // The children are made on the heap and not deleted here once AddChild has them, while the
        // roots live on the stack.
        auto* branch = new FuzzBranch(&global);
        auto* leaf = new FuzzLeaf(&global);
        leaf->value = 2.5;
        root.AddChild(branch);
        branch->AddChild(leaf);
        branch->AddChild(new BasicDataFacilities(&global));
        root.AddChild(new FuzzLeaf(&global));
        // The friend links run up from leaf to its parent, down from branch to its child and from
        // the root to its grandchild, so the saved references cross the tree in both directions.
        leaf->AddFriend(branch);
        branch->AddFriend(leaf);
        root.AddFriend(leaf);
        seeds.push_back(SaveRecord(root));
        FuzzLeaf single(&global);
        seeds.push_back(SaveRecord(single));
        BasicDataFacilities plain(&global);
        plain.AddChild(new FuzzLeaf(&global));
        seeds.push_back(SaveRecord(plain));
    }
    std::string alphabet;
    for (const char* name : {"FuzzLeaf", "FuzzBranch", "BasicDataFacilities", "IndexedPointer"})
        alphabet += name;
    // The length 4 is needed because the text starts with a NUL, at which the constructor without
    // a length would stop.
    alphabet += std::string("\0\1\2\377", 4);

    const test_support::FuzzSeed seed;
    std::mt19937 rng(seed.value());
    int loaded = 0;
    // Four inputs a round make 16000 calls in a full run, of which more than one in sixteen must
    // load.
    for (int i = 0; i < 4000 && !HasFailure(); ++i) {
        loaded += CheckRecord(RandomBytes(rng, alphabet, 96), global);
        for (const Bytes& seed : seeds)
            loaded += CheckRecord(Mutate(seed, rng, alphabet), global);
    }
    EXPECT_GT(loaded, 1000);
}

// ---------------------------------------------------------------------------------------------------
// Flat data blocks

// A restored value flattens back into the block it came from (with the split flag cleared). Returns
// whether the block was accepted.
bool CheckFlatBlock(const Bytes& input, FakeHandleHost& host) {
    const ExactBlock block(input);
    // The result is dropped. This call is here for the memory accesses of the reader itself,
    // before the same block goes through the handler.
    GRFX_ReadArbBlock(block.data(), block.size());
    PF_ArbitraryH value = nullptr;
    PF_ArbParamsExtra extra{};
    // which_function picks the request and with it the member of the union u to fill in. extra is
    // cleared before each further request, so nothing of the last one remains.
    extra.which_function = PF_Arbitrary_UNFLATTEN_FUNC;
    extra.u.unflatten_func_params.buf_sizeLu = static_cast<A_u_long>(block.size());
    extra.u.unflatten_func_params.flat_dataPV = block.data();
    extra.u.unflatten_func_params.arbPH = &value;
    const PF_Err err = HandleArbitrary(host.in(), host.out(), nullptr, nullptr, &extra);
    if (err != PF_Err_NONE) {
        // A refused block must leave the handle null, so this path has nothing to dispose of.
        EXPECT_EQ(value, nullptr);
        return false;
    }
    A_u_long size = 0;
    extra = {};
    extra.which_function = PF_Arbitrary_FLAT_SIZE_FUNC;
    extra.u.flat_size_func_params.arbH = value;
    extra.u.flat_size_func_params.flat_data_sizePLu = &size;
    EXPECT_EQ(HandleArbitrary(host.in(), host.out(), nullptr, nullptr, &extra), PF_Err_NONE);
    EXPECT_EQ(size, input.size());
    Bytes flat(size);
    extra = {};
    extra.which_function = PF_Arbitrary_FLATTEN_FUNC;
    extra.u.flatten_func_params.arbH = value;
    extra.u.flatten_func_params.buf_sizeLu = size;
    extra.u.flatten_func_params.flat_dataPV = flat.data();
    EXPECT_EQ(HandleArbitrary(host.in(), host.out(), nullptr, nullptr, &extra), PF_Err_NONE);
    Bytes expected = input;
    // Just the byte at this offset is cleared. The rest of the input, mutated bytes included, has
    // to come back unchanged.
    expected[offsetof(GRFX_ArbDataHeader, splitFlag)] = 0;
    EXPECT_EQ(flat, expected);
    // The handle has to be given back here, because the test ends by counting the live ones.
    host.Dispose(value);
    return true;
}

TEST(FuzzFlatBlocks, RandomAndMutatedBlocks) {
    FakeHandleHost host;
    std::vector<Bytes> seeds;
    for (const std::string& payload : {std::string(), std::string("x"), std::string(200, 'p')}) {
        Bytes b(GRFX_ArbBlockSize(payload.size()));
        GRFX_WriteArbBlock(b.data(), 1, 0x1234, payload.data(), payload.size());
        seeds.push_back(b);
    }
    // The length is passed because the first byte is a NUL, which would otherwise end the text at
    // once.
    const std::string alphabet("\x00\x01\x76\x5E\xDF\xFF\x7F\x30", 8);
    const test_support::FuzzSeed seed;
    std::mt19937 rng(seed.value());
    int accepted = 0;
    for (int i = 0; i < 6000 && !HasFailure(); ++i) {
        accepted += CheckFlatBlock(RandomBytes(rng, alphabet, 80), host);
        for (const Bytes& seed : seeds)
            accepted += CheckFlatBlock(Mutate(seed, rng, alphabet), host);
    }
    // A full run checks 24000 blocks, so more than one in eight must be accepted.
    EXPECT_GT(accepted, 3000);
    EXPECT_EQ(host.LiveHandles(), 0u);
}

} // namespace
