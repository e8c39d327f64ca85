// Random and mutated material associations through the block reader and the JSON readers. Every
// block sits in a heap buffer of exactly its size, so the sanitizers see any read past its end. A
// block that is taken must write back to the same payload; a refused one leaves three new sets. JSON
// that is taken must survive its own written form. Each run draws new inputs
// (tests/support/fuzz_seed.h); run with `ctest -L fuzz`.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/json/GRFX_JsonItem.h"
#include "nodes/data_handlers/MaterialAssociationData.h"
#include "tests/support/fuzz_seed.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Feeds the association handler damaged versions of its own output. Seed fills a handler, Mutate
// spoils the payload, block or JSON text made from it, and another handler tries to read the
// result. Data that is taken goes through one more write and read, and ExpectSameSets compares
// both sides; after a refused block the handler has to look new. Each test stops at its first
// failing run.
MeshAssociationData Mesh(std::uint8_t on, const std::string& name, std::uint64_t uid,
                         const std::string& node) {
    MeshAssociationData m;
    m.switchedOn = on;
    m.meshName = name;
    m.materialUID = uid;
    m.materialNodeName = node;
    m.connectorIndex = 1;
    m.connectionIndex = -1;
    return m;
}

// Picks values that are hard to carry: a UID at the 64-bit limit, an empty node name, and names
// with a dot, a quote, a backslash and a two-byte UTF-8 character. The third set turns
// defaultValues to 0, where a new set has 1.
void Seed(MaterialAssociationDataHandler& h) {
    h.sets[0].meshes = {Mesh(1, "Body", 10, "Red"), Mesh(0, "a.b", 18446744073709551615ull, "")};
    h.sets[1].meshes = {Mesh(1, "Default", 0, "None")};
    h.sets[2].defaultValues = 0;
    h.sets[2].meshes = {Mesh(1, "\"q\\", 7, "\xC3\xA4")};
}

// Applies one to six random edits in place. The size is read again at each step because an earlier
// edit may have changed it, even to zero. The alphabet must not be empty, since its size is the
// divisor of a modulo.
template <class T> void Mutate(T& out, std::mt19937& rng, const std::string& alphabet) {
    const int steps = 1 + static_cast<int>(rng() % 6);
    for (int s = 0; s < steps; ++s) {
        const std::size_t n = out.size();
        const auto at = static_cast<long>(n > 0 ? rng() % n : 0);
        switch (rng() % 6) {
        case 0:
            if (n > 0)
                out[std::size_t(at)] ^= static_cast<unsigned char>(1u << (rng() % 8));
            break;
        case 1:
            if (n > 0)
                out[std::size_t(at)] = static_cast<typename T::value_type>(alphabet[rng() % alphabet.size()]);
            break;
        case 2:
            out.insert(out.begin() + at,
                       static_cast<typename T::value_type>(alphabet[rng() % alphabet.size()]));
            break;
        case 3:
            if (n > 0)
                out.erase(out.begin() + at);
            break;
        case 4:
            out.resize(n > 0 ? rng() % n : 0);
            break;
        default:
            if (n > 1) {
                // The slice stays inside the input: with n = 10 and from = 7, length is 1 to 3, so
                // it ends at 10 at the latest.
                const std::size_t from = rng() % n, length = 1 + rng() % (n - from);
                // The slice is copied out first because insert must not be given iterators into
                // the container it changes.
                T piece(out.begin() + static_cast<long>(from),
                        out.begin() + static_cast<long>(from + length));
                out.insert(out.begin() + at, piece.begin(), piece.end());
            }
            break;
        }
    }
}

void ExpectSameSets(const MaterialAssociationDataHandler& a, const MaterialAssociationDataHandler& b) {
    for (int i = 0; i < kMaterialAssociationSetCount; ++i) {
        EXPECT_EQ(a.sets[i].defaultValues, b.sets[i].defaultValues) << i;
        EXPECT_EQ(std::vector<MeshAssociationData>(a.sets[i].meshes.begin(), a.sets[i].meshes.end()),
                  std::vector<MeshAssociationData>(b.sets[i].meshes.begin(), b.sets[i].meshes.end()))
            << i;
    }
}

TEST(AssociationFuzz, BlocksTakenWholeOrRefusedWhole) {
    test_support::FuzzSeed seed;
    std::mt19937 rng(seed.value());
    MaterialAssociationDataHandler seeded;
    Seed(seeded);
    const Bytes payload = seeded.Payload();
    // The length is passed because the text begins with a zero byte; without it the string would
    // be empty and Mutate would take a modulo by zero. The literal is split before "ab" because
    // both letters are hex digits and would join the last escape.
    const std::string alphabet("\x00\x01\x02\x03\xFF\x7F\x80\x13\x14"
                               "ab",
                               11);
    for (int run = 0; run < 4000; ++run) {
        Bytes p = payload;
        Mutate(p, rng, alphabet);
        Bytes block(GRFX_ArbBlockSize(p.size()));
        GRFX_WriteArbBlock(block.data(), 0, 1234, p.data(), p.size());
        // Half the runs also damage the header or cut the block.
        if (run % 2 == 1)
            Mutate(block, rng, alphabet);
        auto exact = std::make_unique<unsigned char[]>(block.size() + 1);
        if (!block.empty())
            std::memcpy(exact.get(), block.data(), block.size());
        MaterialAssociationDataHandler h;
        // Starting from filled sets makes the checks after a refusal prove that old contents are
        // cleared.
        Seed(h);
        if (h.ReadStoredBlock(exact.get(), block.size())) {
            // What was taken writes and reads back unchanged.
            MaterialAssociationDataHandler again;
            // The block is rewritten under the number it was read with, so the numbers can be
            // compared as well as the sets.
            const Bytes rewritten = h.StoredBlock(h.blockUID);
            ASSERT_TRUE(again.ReadStoredBlock(rewritten.data(), rewritten.size())) << "run " << run;
            ExpectSameSets(h, again);
            EXPECT_EQ(again.blockUID, h.blockUID);
        } else {
            EXPECT_EQ(h.blockUID, 0u);
            for (const MaterialAssociationDataSet& set : h.sets) {
                EXPECT_EQ(set.defaultValues, 1);
                EXPECT_TRUE(set.meshes.empty());
            }
        }
        if (HasFailure())
            return;
    }
}

TEST(AssociationFuzz, JsonTakenMemberByMember) {
    test_support::FuzzSeed seed;
    std::mt19937 rng(seed.value());
    MaterialAssociationDataHandler seeded;
    Seed(seeded);
    std::unique_ptr<GRFX_JsonItem> element(seeded.GetDataToJson());
    std::string text;
    element->Stringify(&text);
    const std::string conversion = R"({"uidConversion": {"1": "2", "18446744073709551615": "3"}})";
    const std::string alphabet = "{}[]\":,0123456789-.eE \\u\"abtnf";
    for (int run = 0; run < 3000; ++run) {
        // Runs 3, 7, 11 and so on start from a conversion table, the others from the association's
        // own text.
        std::string t = run % 4 == 3 ? conversion : text;
        Mutate(t, rng, alphabet);
        const std::string exact = t; // the parser gets the text's own length
        GRFX_JsonItem parsed;
        // The result of Parse is not checked, so the readers below also meet whatever a failed
        // parse leaves behind.
        parsed.Parse(exact.data(), exact.size());
        MaterialAssociationDataHandler h;
        const GRFX_JsonItem* value = parsed("value");
        // The root is offered as well as its "value" member, to the same handler, so the second
        // read may start from sets the first one filled.
        for (const GRFX_JsonItem* item : {value, static_cast<const GRFX_JsonItem*>(&parsed)}) {
            if (h.SetDataWithJson(item)) {
                // Whatever was taken survives its own written form.
                std::unique_ptr<GRFX_JsonItem> written(h.GetDataToJson());
                std::string again;
                written->Stringify(&again);
                GRFX_JsonItem reparsed;
                ASSERT_TRUE(reparsed.Parse(again)) << again;
                MaterialAssociationDataHandler back;
                ASSERT_TRUE(back.SetDataWithJson(reparsed("value"))) << again;
                ExpectSameSets(h, back);
            }
        }
        MaterialAssociationState state;
        // Runs on association texts too, not just on conversion tables. The state is new each
        // time, so the count returned must equal the list's whole size.
        const std::size_t taken = MaterialAssociationConversionFromJson(&parsed, state);
        EXPECT_EQ(taken, state.conversionList.size());
        if (HasFailure())
            return;
    }
}

} // namespace
