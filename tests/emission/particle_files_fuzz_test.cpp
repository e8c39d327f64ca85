// Random and mutated particle tables, as text and gzip-compressed, through the table reader and the
// file emitter's reading. Every input must give a consistent table or a refusal with a reason, and
// never read outside its buffer. Each run draws new inputs (tests/support/fuzz_seed.h).

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "simulation/emission/particle_file_emitter.h"
#include "simulation/particle_io/particle_table.h"
#include "tests/support/fuzz_seed.h"
#include "tests/support/scratch_dir.h"

namespace {

// Pieces of the table format mixed with values at or past its limits: 17 is one component too
// many, 2147483648 and -2147483649 lie just outside a 32-bit integer, 18446744073709551616 is 2 to
// the 64th, and 1e39 is too large for a float.
const char* const kTokens[] = {"ptab",       " 1",       "\n",          "\r\n",        "count ",
                               "attribute ", "position", "temperature", "density",     " float ",
                               " int ",      " 3",       " 1",          " 16",         " 17",
                               " 0",         "end\n",    "#",           " ",           "\t",
                               "-",          "+",        ".",           "e",           "nan",
                               "inf",        "1e39",     "2147483648",  "-2147483649", "18446744073709551616",
                               "0.5",        "7",        "\0",          "\xff"};

// Starting points for mutation, covering mixed line endings, a comment, a count of 0, trailing
// blank lines and number forms such as +1e3, .5 and 5. with nothing after the point. The second
// needs 17 values on its line, one for id and 16 for v. No seed may be empty, because mutate()
// takes a remainder by the seed's size.
const std::vector<std::string> kSeeds = {
    "ptab 1\ncount 2\nattribute position float 3\nattribute temperature float 1\nattribute density float "
    "1\nend\n"
    "0.01 0 0 300 7\n0.02 0.5 -1 310 6\n",
    "# comment\nptab 1\r\ncount 1\r\nattribute id int 1\r\nattribute v float 16\r\nend\r\n"
    "5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n",
    "ptab 1\ncount 0\nattribute a int 2\nend\n",
    "ptab 1\ncount 3\nattribute position float 3\nattribute temperature float 1\nattribute density float 1\n"
    "attribute id int 1\nend\n1 2 3 4 5 6\n-1 -2 -3 -4 -5 -6\n+1e3 .5 5. 0 0 2147483647\n\n\n",
};

// Appends whole tokens until the length is reached, so the result can run past it by up to 19
// characters, the longest token having 20. A length of 0 gives an empty string.
std::string random_text(std::mt19937& rng, std::size_t length) {
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kTokens) - 1);
    while (text.size() < length) {
        // About one step in ten adds a raw byte, which reaches values that no token holds.
        if (rng() % 10 == 0) {
            text.push_back(static_cast<char>(rng() & 0xff));
        } else {
            const char* token = kTokens[pick(rng)];
            // The NUL token has a C-string length of 0, so its one byte is counted by hand;
            // otherwise no NUL would come from the token list.
            text.append(token, token[0] == '\0' ? 1 : std::char_traits<char>::length(token));
        }
    }
    return text;
}

// Applies one to six edits, each to the result of the one before, so damage can pile up in one
// place. The text may become empty on the way, and later edits must cope with that.
std::string mutate(std::mt19937& rng, std::string text) {
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the size, meaning the end of the text: the inserting cases append
        // there, while those that need an existing byte check for it and do nothing.
        const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 6) {
        case 0: // flip a byte
            if (at < text.size())
                text[at] = static_cast<char>(rng() & 0xff);
            break;
        case 1: // insert tokens
            text.insert(at, random_text(rng, 1 + rng() % 6));
            break;
        case 2: // delete a run
            if (at < text.size())
                text.erase(at, 1 + rng() % 16);
            break;
        case 3: // duplicate a run
            if (at < text.size()) {
                // The run is copied out first, so it stays intact while the text it came from is
                // shifted by the insert.
                const std::string run = text.substr(at, 1 + rng() % 64);
                text.insert(rng() % (text.size() + 1), run);
            }
            break;
        case 4: { // splice in part of a seed
            const std::string& other = kSeeds[rng() % kSeeds.size()];
            text.insert(at, other.substr(rng() % other.size(), 1 + rng() % 128));
            break;
        }
        default: // cut
            text.resize(at);
            break;
        }
    }
    return text;
}

std::string gzip(const std::string& text) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The output has room for the worst case, so a single deflate call with Z_FINISH can write the
    // whole stream; total_out then gives the length to keep.
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Reads every value of every particle: ASan catches a pointer past a column.
void expect_consistent(const particle_io::particle_table& table) {
    std::size_t visited = 0;
    for (auto it = table.begin(); it != table.end(); ++it, ++visited) {
        for (const particle_io::attribute& a : table.attributes()) {
            // An ASSERT leaves only this function, not the test that called it, which is why the
            // fuzz loops ask HasFatalFailure() after each input.
            ASSERT_GE(a.count, 1);
            ASSERT_LE(a.count, particle_io::kMaxComponents);
            if (a.type == particle_io::attribute_type::floating) {
                const float* v = it.floats(a);
                ASSERT_NE(v, nullptr);
                // The reader refuses nan, inf and overflowing numbers, so a value that is not
                // finite here means one slipped through parsing.
                for (std::int32_t c = 0; c < a.count; ++c)
                    ASSERT_TRUE(std::isfinite(v[c]));
                EXPECT_EQ(it.integers(a), nullptr);
            } else {
                const std::int32_t* v = it.integers(a);
                ASSERT_NE(v, nullptr);
                // Any 32-bit pattern is a valid integer, so there is no value to check. The
                // volatile copy keeps the read of the last component from being optimised away,
                // which would hide an overrun from ASan.
                volatile std::int32_t sink = v[a.count - 1];
                (void)sink;
                EXPECT_EQ(it.floats(a), nullptr);
            }
        }
    }
    EXPECT_EQ(visited, table.particle_count());
    EXPECT_LE(table.attributes().size(), static_cast<std::size_t>(particle_io::kMaxAttributes));
}

void check_text(const std::string& text) {
    // From an exact-size heap block, so that an over-read is caught.
    const std::vector<char> bytes(text.begin(), text.end());
    std::string error;
    // The view has no terminating NUL behind it, so a parser that relies on one reads past the
    // block. The bytes are declared before the table and so outlive it.
    auto table = particle_io::parse(std::string_view(bytes.data(), bytes.size()), error);
    if (table)
        expect_consistent(*table);
    else
        EXPECT_FALSE(error.empty());
}

void check_packed(const std::string& packed) {
    const std::vector<char> bytes(packed.begin(), packed.end());
    std::string text, error;
    // Unpacking is capped at 1 << 20 bytes, which is 1048576. Whatever unpacks is then held to the
    // same rules as plain text.
    if (particle_io::gunzip(std::string_view(bytes.data(), bytes.size()), text, 1 << 20, error))
        check_text(text);
    else
        EXPECT_FALSE(error.empty());
}

using ParticleFilesFuzz = test_support::ScratchDirTest;

TEST_F(ParticleFilesFuzz, MutatedTablesAreReadConsistentlyOrRefused) {
    const test_support::FuzzSeed seed;
    // Each choice in the test is drawn from this one generator, so the seed decides the inputs.
    std::mt19937 rng(seed.value());
    for (const std::string& s : kSeeds)
        check_text(s);
    for (int i = 0; i < 3000; ++i) {
        const std::string text =
            i % 5 == 0 ? random_text(rng, rng() % 300) : mutate(rng, kSeeds[rng() % kSeeds.size()]);
        check_text(text);
        if (i % 10 == 0) {
            // Through files and the emitter's reading, as text and compressed.
            for (const char* name : {"f.ptab", "f.ptab.gz"}) {
                // "f.ptab" has six characters, so name[6] is its terminating NUL, while in
                // "f.ptab.gz" it is the second dot; only the latter gets compressed content.
                const std::string path = write(name, name[6] == '.' ? gzip(text) : text);
                std::vector<particle_info> out;
                float lo = 0, hi = 0;
                std::string error;
                // A refusal must leave the list empty and give a reason. An accepted table with a
                // count of 0 also leaves it empty, and then the temperature range is not checked.
                if (!GenerateParticlesFromFile(path.c_str(), out, lo, hi, &error))
                    EXPECT_TRUE(out.empty() && !error.empty());
                else
                    EXPECT_TRUE(out.empty() || lo <= hi);
            }
        }
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST_F(ParticleFilesFuzz, DamagedCompressedDataIsRefusedOrReadConsistently) {
    const test_support::FuzzSeed seed;
    std::mt19937 rng(seed.value());
    for (int i = 0; i < 2000; ++i) {
        std::string packed = gzip(kSeeds[rng() % kSeeds.size()]);
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // An earlier cut may have left nothing; the added 1 keeps the remainder defined and
            // gives position 0.
            const std::size_t at = rng() % (packed.size() + 1);
            switch (rng() % 4) {
            case 0:
                if (at < packed.size())
                    packed[at] = static_cast<char>(rng() & 0xff);
                break;
            case 1:
                packed.resize(at);
                break;
            case 2:
                packed.insert(at, 1, static_cast<char>(rng() & 0xff));
                break;
            default:
                // A gzip file may hold several members in a row, so this appends the first 0 to 39
                // bytes of a second one: nothing, a cut member or, for a very short text, a whole
                // one.
                packed += gzip(random_text(rng, rng() % 64)).substr(0, rng() % 40);
                break;
            }
        }
        check_packed(packed);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace
