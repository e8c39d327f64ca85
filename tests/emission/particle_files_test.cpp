// Particle files: the particle-table reader (text and gzip-compressed) and the file emitter that
// turns a table's particles into projected discs. Files are written to a scratch folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/particle_file_emitter.h"
#include "simulation/particle_io/particle_table.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_params.h"

namespace {

// gzip data of `text` (one member).
std::string gzip(const std::string& text) {
    z_stream z{};
    // Window bits of 16 + MAX_WBITS ask zlib for a gzip wrapper, which has the trailer that the
    // damage tests below alter and cut.
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END confirms that the whole stream went out in one call; any other result would
    // mean the buffer was too small and the data incomplete.
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A printf format whose only argument is the particle count. The attributes add up to five values
// a line, in the order table_text() prints them, so the two must be changed together.
const char* const kHeader = "ptab 1\n"
                            "count %d\n"
                            "attribute position float 3\n"
                            "attribute temperature float 1\n"
                            "attribute density float 1\n"
                            "end\n";

// One particle line in the file's own units, before the emitter scales positions by 100 and
// divides density by 7.
struct file_particle {
    float x, y, z, temperature, density;
};

// Builds a complete, valid table; an empty list gives a header with a count of 0 and no particle
// lines.
std::string table_text(const std::vector<file_particle>& particles) {
    char header[256];
    std::snprintf(header, sizeof header, kHeader, static_cast<int>(particles.size()));
    std::string text = header;
    for (const file_particle& p : particles) {
        char line[160];
        // Nine significant digits are enough to get the same float back when the text is read. A
        // value takes at most 15 characters, as in -1.17549435e-38, so five with their separators
        // need about 80 of the 160 bytes.
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g\n", p.x, p.y, p.z, p.temperature,
                      p.density);
        text += line;
    }
    return text;
}

// Builds a two-entry graph running from one colour at position 0 to the other at 1, and wraps its
// payload in a block. GR_ARGB lists alpha first when brace-initialised, whereas a graph entry
// holds its position and then red, green, blue and alpha.
std::vector<std::uint8_t> colour_graph_block(GR_ARGB from, GR_ARGB to) {
    ColorGraphValue graph;
    graph.entries = {{0.0f, from.r, from.g, from.b, from.a}, {1.0f, to.r, to.g, to.b, to.a}};
    const std::vector<unsigned char> payload = ColorGraphPayload(graph);
    std::vector<std::uint8_t> block(GRFX_ArbBlockSize(payload.size()));
    GRFX_WriteArbBlock(block.data(), 0, 77, payload.data(), payload.size());
    return block;
}

// ---- The reader ----

using ParticleTable = test_support::ScratchDirTest;

// The text mixes line endings, blank lines, a comment, a tab and repeated spaces, and puts id
// before position, so attributes have to be found by name and not by place.
TEST_F(ParticleTable, ReadsTextAndCompressedTablesAlike) {
    const std::string text = "# made by hand\n"
                             "ptab 1\r\n"
                             "count 2\n"
                             "\n"
                             "attribute id int 1\n"
                             "attribute position float 3\n"
                             "attribute v float 2\n"
                             "end\n"
                             "7 1.5 -2 3e2 0.25 +4\r\n"
                             "-9\t0 0 0   1 2\n"
                             "\n";
    const std::string packed = gzip(text);
    // The third file is two gzip members split at byte 60, right after the word "attribute" in the
    // position line. Reading it works only if the unpacked members are joined with nothing between
    // them.
    for (const std::string& path : {write("a.ptab", text), write("a.ptab.gz", packed),
                                    write("two.ptab.gz", gzip(text.substr(0, 60)) + gzip(text.substr(60)))}) {
        SCOPED_TRACE(path);
        std::string error;
        auto table = particle_io::read(path, error);
        ASSERT_TRUE(table) << error;
        EXPECT_EQ(table->particle_count(), 2u);
        particle_io::attribute id, position, v, none;
        ASSERT_TRUE(table->attribute_info("id", id));
        ASSERT_TRUE(table->attribute_info("position", position));
        ASSERT_TRUE(table->attribute_info("v", v));
        EXPECT_FALSE(table->attribute_info("density", none));
        EXPECT_EQ(id.type, particle_io::attribute_type::integer);
        EXPECT_EQ(position.count, 3);

        std::vector<std::int32_t> ids;
        std::vector<float> values;
        // The iterator moves by particle, and each attribute's pointer covers that particle's
        // components: three for position, two for v.
        for (auto it = table->begin(); it != table->end(); ++it) {
            ids.push_back(*it.integers(id));
            EXPECT_EQ(it.floats(id), nullptr) << "an integer attribute has no floats";
            const float* p = it.floats(position);
            const float* w = it.floats(v);
            values.insert(values.end(), {p[0], p[1], p[2], w[0], w[1]});
        }
        EXPECT_EQ(ids, (std::vector<std::int32_t>{7, -9}));
        // Values come in file order, position before v for each particle: 3e2 is read as 300 and
        // +4 as 4.
        EXPECT_EQ(values, (std::vector<float>{1.5f, -2.0f, 300.0f, 0.25f, 4.0f, 0, 0, 0, 1, 2}));
        // Particles are numbered from 0, so with two of them index 2 is the first one out of range
        // and must give null, not a pointer past the column.
        EXPECT_EQ(table->floats(position, 2), nullptr) << "past the last particle";

        // Releasing empties the table but leaves it usable: the count is 0 and lookups by name
        // fail.
        table->release();
        EXPECT_EQ(table->particle_count(), 0u);
        EXPECT_FALSE(table->attribute_info("id", id));
    }
}

TEST_F(ParticleTable, RefusesDamagedTruncatedAndUnknownFilesWithAReason) {
    const std::string good = table_text({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
    const std::string packed = gzip(good);
    std::string damaged_gz = packed;
    // Flipping bits with a nonzero mask is certain to change both bytes, and the middle of the
    // file lies in the compressed data, away from the gzip header and trailer.
    damaged_gz[packed.size() / 2] ^= 0x55;
    damaged_gz[packed.size() / 2 + 1] ^= 0x2a;
    std::string bad_crc = packed;
    // A gzip trailer is eight bytes, a four-byte CRC and then a four-byte length, so the sixth
    // byte from the end belongs to the CRC. The compressed data stays intact, and only a reader
    // that compares the check value notices.
    bad_crc[packed.size() - 6] ^= 0x01; // the trailer's check value

    // The reason is a fragment that the error must contain, so the rest of a message can be
    // reworded without breaking the case.
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        const char* reason;
    };
    // Several cuts depend on the exact text of the good table. Removing its last line leaves one
    // particle of two. Removing only the last four characters, " 10" and the newline, leaves "6 7
    // 8 9", one value short. The first 50 characters end in "attribut", which is refused as an
    // unknown header entry before the missing end is noticed. In the case with two attributes the
    // count itself is allowed, but 4194304 particles of 17 values make 71303168.
    const Case cases[] = {
        {"unknown extension", "p.txt", good, "unknown file type"},
        {"compressed with another ending", "p.gz", packed, "unknown file type"},
        {"empty", "p.ptab", "", "empty"},
        {"not a table", "p.ptab", "hello world\n", "not a particle table"},
        {"binary", "p.ptab", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not a particle table"},
        {"unknown version", "p.ptab", "ptab 2\ncount 0\nend\n", "version"},
        {"header without end", "p.ptab", good.substr(0, good.find("end\n")), "truncated"},
        {"no count", "p.ptab", "ptab 1\nattribute a float 1\nend\n", "no particle count"},
        {"negative count", "p.ptab", "ptab 1\ncount -1\nend\n", "count"},
        {"two counts", "p.ptab", "ptab 1\ncount 1\ncount 1\nend\n", "second count"},
        {"unknown type", "p.ptab", "ptab 1\ncount 0\nattribute a double 1\nend\n", "unknown type"},
        {"zero components", "p.ptab", "ptab 1\ncount 0\nattribute a float 0\nend\n", "components"},
        {"too many components", "p.ptab", "ptab 1\ncount 0\nattribute a float 17\nend\n", "components"},
        {"attribute named twice", "p.ptab", "ptab 1\ncount 0\nattribute a float 1\nattribute a int 1\nend\n",
         "named twice"},
        {"unknown header entry", "p.ptab", "ptab 1\ncount 0\nsize 4\nend\n", "unknown header entry"},
        {"particles without attributes", "p.ptab", "ptab 1\ncount 3\nend\n\n\n\n", "without attributes"},
        {"fewer lines than the count", "p.ptab", good.substr(0, good.rfind('\n', good.size() - 2) + 1),
         "truncated: 1 of 2"},
        {"last line cut", "p.ptab", good.substr(0, good.size() - 4), "too few values"},
        {"a word for a number", "p.ptab", "ptab 1\ncount 1\nattribute a float 1\nend\nabc\n",
         "not a finite number"},
        {"not a finite number", "p.ptab", "ptab 1\ncount 1\nattribute a float 1\nend\nnan\n",
         "not a finite number"},
        {"overflowing float", "p.ptab", "ptab 1\ncount 1\nattribute a float 1\nend\n1e999\n", "not a finite"},
        {"overflowing integer", "p.ptab", "ptab 1\ncount 1\nattribute a int 1\nend\n4294967296\n",
         "not a finite integer"},
        {"fraction for an integer", "p.ptab", "ptab 1\ncount 1\nattribute a int 1\nend\n1.5\n", "integer"},
        {"more lines than the count", "p.ptab", "ptab 1\ncount 1\nattribute a float 1\nend\n1\n2\n",
         "more particle lines"},
        {"huge count, few lines", "p.ptab",
         "ptab 1\ncount 18446744073709551615\nattribute a float 1\nend\n1\n", "more than 4194304 particles"},
        {"count past the limit", "p.ptab", "ptab 1\ncount 4194305\nattribute a float 1\nend\n",
         "more than 4194304"},
        {"values past the limit", "p.ptab",
         "ptab 1\ncount 4194304\nattribute a float 16\nattribute b float 1\nend\n", "values in all"},
        {"a small packed file claiming a huge table", "p.ptab.gz",
         gzip("ptab 1\ncount 100000000\nattribute a float 1\nend\n" + std::string(200000, '0')), "more than"},
        {"text with a .gz ending", "p.ptab.gz", good, "damaged"},
        {"damaged compressed data", "p.ptab.gz", damaged_gz, "damaged"},
        {"wrong check value", "p.ptab.gz", bad_crc, "damaged"},
        {"compressed data cut", "p.ptab.gz", packed.substr(0, packed.size() / 2), "truncated"},
        {"compressed trailer cut", "p.ptab.gz", packed.substr(0, packed.size() - 3), "truncated"},
        {"compressed text cut in its header", "p.ptab.gz", gzip(good.substr(0, 50)), "unknown header entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The file name matters as much as the content, since the reader first goes by the ending:
        // the same good table is refused as p.txt, and as p.ptab.gz it is taken for damaged gzip
        // data.
        auto table = particle_io::read(write(c.file, c.content), error);
        EXPECT_FALSE(table);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    std::string error;
    EXPECT_FALSE(particle_io::read((dir_ / "missing.ptab").string(), error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    EXPECT_FALSE(particle_io::read(dir_.string() + "/.ptab", error)) << "a folder";
    // A FIFO is refused at once, never waited on.
    const std::string fifo = (dir_ / "pipe.ptab").string();
    // Nothing ever opens this pipe for writing, so an ordinary blocking open for reading would
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(particle_io::read(fifo, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST_F(ParticleTable, ExtraValuesOnALineAreRefused) {
    std::string error;
    EXPECT_FALSE(particle_io::parse("ptab 1\ncount 1\nattribute a float 2\nend\n1 2 3\n", error));
    EXPECT_NE(error.find("too many values"), std::string::npos) << error;
    EXPECT_NE(error.find("line 5"), std::string::npos) << error;
}

// Long runs of one character compress to very little, so the limit has to apply to the unpacked
// size and not to the size of the file.
TEST_F(ParticleTable, CompressedDataLargerThanTheLimitIsRefused) {
    std::string out, error;
    const std::string packed = gzip(std::string(100000, ' '));
    EXPECT_FALSE(particle_io::gunzip(packed, out, 4096, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    // A refusal must not hand back the part that was unpacked before the limit was reached.
    EXPECT_TRUE(out.empty());
    // The limit is inclusive: exactly 100000 bytes pass with a limit of 100000.
    EXPECT_TRUE(particle_io::gunzip(packed, out, 100000, error)) << error;
    EXPECT_EQ(out.size(), 100000u);
}

// ---- Particles from a file ----

using ParticleFile = test_support::ScratchDirTest;

// Checks the reading step alone, before any camera, rate or gradient: positions are scaled by 100,
// alpha is the density divided by 7, and the colour starts out white.
TEST_F(ParticleFile, MakesOneParticlePerFileParticleAndTheTemperatureRange) {
    const std::string path =
        write("p.ptab",
              table_text({{0.01f, 0.0f, 0.0f, 250, 7}, {0.5f, -1.0f, 2.0f, -40, 14}, {0, 0, 0.25f, 90, -3}}));
    // The list already holds one particle, so the three from the file must be appended after it
    // and are looked up at i + 1.
    std::vector<particle_info> out(1); // kept
    float lo = 0, hi = 0;
    ASSERT_TRUE(GenerateParticlesFromFile(path.c_str(), out, lo, hi));
    ASSERT_EQ(out.size(), 4u);
    // The range spans the temperatures in the file, 250, -40 and 90, and later decides where each
    // particle falls on the gradient.
    EXPECT_EQ(lo, -40.0f);
    EXPECT_EQ(hi, 250.0f);
    struct Want {
        render::vec3 at;
        float alpha, temperature;
    };
    // Density 7 gives alpha 1 and density 14 gives 2, so there is no upper cap, while -3 is raised
    // to 0. A position of (0.5, -1, 2) becomes (50, -100, 200).
    const Want want[] = {{{1, 0, 0}, 1.0f, 250}, {{50, -100, 200}, 2.0f, -40}, {{0, 0, 25}, 0.0f, 90}};
    for (std::size_t i = 0; i < 3; ++i) {
        const particle_info& p = out[i + 1];
        EXPECT_NEAR(p.position.x, want[i].at.x, 1e-4f);
        EXPECT_NEAR(p.position.y, want[i].at.y, 1e-4f);
        EXPECT_NEAR(p.position.z, want[i].at.z, 1e-4f);
        EXPECT_FLOAT_EQ(p.colour.alpha, want[i].alpha);
        EXPECT_EQ(p.colour.red, 1.0f);
        EXPECT_EQ(p.colour.green, 1.0f);
        EXPECT_EQ(p.colour.blue, 1.0f);
        // The raw temperature travels in phase.x, so that the gradient can be applied once the
        // range of the whole file is known.
        EXPECT_EQ(p.phase.x, want[i].temperature);
        EXPECT_EQ(p.random_state, 1u);
    }
}

TEST_F(ParticleFile, UnreadableFilesAppendNothingAndKeepTheRange) {
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        const char* reason;
    };
    // The attributes are checked even when the count is 0, so a table with no particles is still
    // refused for a missing or wrongly typed one. The last case finds its cut in an empty table:
    // counts 0 and 1 are both one digit, so "end" begins at the same offset, 98, in either text.
    const Case cases[] = {
        {"no density", "a.ptab",
         "ptab 1\ncount 1\nattribute position float 3\nattribute temperature float 1\nend\n1 2 3 4\n",
         "no \"density\" attribute"},
        {"no position", "b.ptab",
         "ptab 1\ncount 0\nattribute temperature float 1\nattribute density float 1\nend\n",
         "no \"position\" attribute"},
        {"position of two components", "c.ptab",
         "ptab 1\ncount 0\nattribute position float 2\nattribute temperature float 1\nattribute density "
         "float 1\nend\n",
         "\"position\" attribute is not float 3"},
        {"integer density", "d.ptab",
         "ptab 1\ncount 0\nattribute position float 3\nattribute temperature float 1\nattribute density int "
         "1\nend\n",
         "\"density\" attribute is not float 1"},
        {"unknown file", "e.csv", "1,2,3\n", "unknown file type"},
        {"truncated", "f.ptab", table_text({{1, 2, 3, 4, 5}}).substr(0, table_text({}).find("end\n")),
         "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.file, c.content);
        std::vector<particle_info> out;
        // Values that no file here would produce, so that any write to the range during a refused
        // read shows up.
        float lo = 123, hi = 456;
        std::string error;
        EXPECT_FALSE(GenerateParticlesFromFile(path.c_str(), out, lo, hi, &error));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(lo, 123.0f);
        EXPECT_EQ(hi, 456.0f);
        EXPECT_NE(error.find("unreadable"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The message must name the file as well as the reason, because the caller passes on only
        // this text.
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
}

// An emitter and a particle node with fixed values, the emitter's file in the scratch folder.
struct FileEmitter : test_support::ScratchDirTest {
    // Declared ahead of the emitter and the particle node, so it is built before the parameters
    // they take from it and destroyed after them.
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    render::matrix camera = render::matrix::identity();
    // Owns the parameter that particle.colourOverLife.param points to, so it must stay alive for
    // as long as run() may be called.
    std::unique_ptr<ExternalParam> gradient;

    // Defaults that leave the file's values visible: a rate of 1 uses every particle, and an
    // opacity of 100 leaves alpha to the density alone. Tests override single parameters
    // afterwards.
    FileEmitter() {
        emitter.rate = pool.Number(1.0f);
        particle.size = pool.Number(4.0f);
        particle.opacity = pool.Number(100.0f);
        particle.transferMode = pool.Popup(3);
    }
    // Writes the file and points the emitter at it; the content is not read until run().
    void file(const std::string& name, const std::string& content) {
        emitter.emitterFile.path = write(name, content);
    }
    void gradient_from_to(GR_ARGB from, GR_ARGB to) {
        gradient = std::make_unique<ExternalParam>(nullptr, 1);
        gradient->kind = kExternalArb;
        gradient->cache.varies = 0;
        gradient->arb = colour_graph_block(from, to);
        // Creating the new parameter destroyed any earlier one, so the node's plain pointer has to
        // be set again here or it would dangle.
        particle.colourOverLife.param = gradient.get();
    }
    // Starts from an empty list each time, so whatever comes back was added by this one call.
    std::vector<particle_info> run(double size_scale = 1.0) {
        std::vector<particle_info> out;
        generate_particles_file(0.5, 0.0, camera, size_scale, emitter, particle, nullptr, out, nullptr,
                                nullptr, false, nullptr);
        return out;
    }
};

TEST_F(FileEmitter, OpacityComesFromTheDensityTimesTheNodeOpacity) {
    struct Case {
        float density, node_opacity;
        float alpha;
        std::uint8_t kept_out;
    };
    // Alpha is density / 7 times opacity / 100: a density of 3.5 at opacity 50 gives 0.5 x 0.5 =
    // 0.25. A particle whose alpha ends at 0, whether from its density or from the node, stays in
    // the list but is flagged to be left out of the drawing.
    const Case cases[] = {
        {7, 100, 1.0f, 0}, {7, 40, 0.4f, 0},   {3.5f, 50, 0.25f, 0}, {14, 100, 2.0f, 0},
        {0, 100, 0.0f, 1}, {-3, 100, 0.0f, 1}, {7, 0, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "density " << c.density << " opacity " << c.node_opacity);
        file("p.ptab", table_text({{0.01f, 0, 0, 20, c.density}}));
        particle.opacity = pool.Number(c.node_opacity);
        const auto out = run();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FLOAT_EQ(out[0].colour.alpha, c.alpha);
        EXPECT_EQ(out[0].drawn_as_model, c.kept_out) << "kept out of the software pass";
        // The identity camera leaves the position: (0.01, 0, 0) x 100.
        EXPECT_NEAR(out[0].world_position.x, 1.0f, 1e-6f);
        EXPECT_NEAR(out[0].position.x, 1.0f, 1e-6f);
        EXPECT_EQ(out[0].position.y, 0.0f);
        EXPECT_EQ(out[0].position.z, 0.0f);
    }
}

TEST_F(FileEmitter, TheRateIsTheStrideThroughTheFile) {
    std::vector<file_particle> ten;
    // Each x is the index divided by 100, and since the emitter multiplies positions by 100,
    // world_position.x tells which line of the file a particle came from.
    for (int i = 0; i < 10; ++i)
        ten.push_back({static_cast<float>(i) / 100.0f, 0, 0, 0, 7});
    file("p.ptab", table_text(ten));
    struct Case {
        float rate;
        std::vector<int> used;
    };
    const float nan = std::nanf("");
    // The rate is cut to a whole number, so 3.9 steps by 3 and takes particles 0, 3, 6 and 9.
    // Cutting 0.5 the same way would give a step of 0 that never moves on, so anything below 1,
    // and nan too, counts as 1. At the other end, 1e12 does not fit a 32-bit integer and must
    // still end after the first particle.
    const Case cases[] = {
        {3, {0, 3, 6, 9}},
        {3.9f, {0, 3, 6, 9}},
        {4, {0, 4, 8}},
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, {0}},
        {1e12f, {0}},
        // A stride below 1 uses every particle.
        {0.5f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {nan, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        emitter.rate = pool.Number(c.rate);
        const auto out = run();
        std::vector<int> used;
        for (const particle_info& p : out)
            used.push_back(static_cast<int>(std::lround(p.world_position.x)));
        EXPECT_EQ(used, c.used);
    }
}

TEST_F(FileEmitter, TheGradientIsPickedByTheTemperatureOverTheFileRange) {
    // Alpha comes first in these initialisers, so both colours are opaque.
    const GR_ARGB red{1, 1, 0, 0}, blue{1, 0, 0, 1};
    gradient_from_to(red, blue);
    struct Case {
        const char* name;
        std::vector<float> temperatures;
        std::vector<float> blue_share; // of each particle's colour
    };
    // The place on the gradient is (temperature - low) / (high - low): over 100 to 200, a
    // temperature of 125 gives 0.25, and over -30 to -10, -20 gives 0.5. When all temperatures are
    // equal, or there is one particle, the divisor is 0 and the first entry has to be used
    // instead.
    const Case cases[] = {
        {"range 100 to 200", {100, 150, 200, 125}, {0.0f, 0.5f, 1.0f, 0.25f}},
        {"negative temperatures", {-10, -30, -20}, {1.0f, 0.0f, 0.5f}},
        {"equal temperatures take entry 0", {300, 300, 300}, {0.0f, 0.0f, 0.0f}},
        {"one particle", {42}, {0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<file_particle> particles;
        for (float t : c.temperatures)
            particles.push_back({0, 0, 0, t, 7});
        file("p.ptab", table_text(particles));
        const auto out = run();
        ASSERT_EQ(out.size(), c.temperatures.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].colour.blue, c.blue_share[i], 1e-3f) << i;
            EXPECT_NEAR(out[i].colour.red, 1.0f - c.blue_share[i], 1e-3f) << i;
            EXPECT_EQ(out[i].colour.green, 0.0f);
            EXPECT_FLOAT_EQ(out[i].colour.alpha, 1.0f) << "the gradient's alpha is not taken";
            // Guards the zero-width range, where dividing 0 by 0 would put nan into the colour.
            EXPECT_TRUE(std::isfinite(out[i].colour.red));
        }
    }
}

// The white set while reading the file does not survive: the colour is always taken from the
// graph, and with no parameter attached that gives black. Alpha still comes from the density, 7 /
// 7 at full opacity.
TEST_F(FileEmitter, WithoutAGradientTheColourIsTheEmptyGraphsEntry) {
    file("p.ptab", table_text({{0, 0, 0, 10, 7}, {0, 0, 0, 20, 7}}));
    for (const particle_info& p : run()) {
        EXPECT_EQ(p.colour.red, 0.0f);
        EXPECT_EQ(p.colour.green, 0.0f);
        EXPECT_EQ(p.colour.blue, 0.0f);
        EXPECT_EQ(p.colour.alpha, 1.0f);
    }
}

TEST_F(FileEmitter, ParticlesAreDiscsProjectedThroughTheCamera) {
    // Rows: x + 10, y + 20, z + 5, w = 2.
    camera.m[0][3] = 10;
    camera.m[1][3] = 20;
    camera.m[2][3] = 5;
    camera.m[3][3] = 2;
    file("p.ptab.gz", gzip(table_text({{0.01f, 0.02f, 0.03f, 55, 7}})));
    const auto out = run(1.5);
    ASSERT_EQ(out.size(), 1u);
    const particle_info& p = out[0];
    // The world position is the scaled file position and ignores the camera; only position is
    // projected.
    EXPECT_NEAR(p.world_position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.world_position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.world_position.z, 3.0f, 1e-5f);
    // Projection adds the offset and then divides by w: (1 + 10) / 2 = 5.5 and (2 + 20) / 2 = 11.
    // Depth stays at 3 + 5 = 8.
    EXPECT_NEAR(p.position.x, 5.5f, 1e-5f);
    EXPECT_NEAR(p.position.y, 11.0f, 1e-5f);
    EXPECT_NEAR(p.position.z, 8.0f, 1e-5f) << "depth is not divided";
    EXPECT_FLOAT_EQ(p.size, 3.0f) << "4 / 2 x 1.5";
    EXPECT_EQ(p.softness, 0.5f);
    EXPECT_EQ(p.shape_kind, 0);
    EXPECT_EQ(p.transfer_mode, 3);
    EXPECT_EQ(p.discard, 0);
    EXPECT_EQ(p.shadow_copy, 0);
    // The temperature is still in phase.x after projection and colouring.
    EXPECT_EQ(p.phase.x, 55.0f);
    EXPECT_EQ(p.random_state, 1u);
}

TEST_F(FileEmitter, AnUnreadableFileAddsNothing) {
    // The same content fails in three ways: as text its header has no end, under .gz it is not
    // compressed data, and .bin is not a known ending.
    for (const char* name : {"p.ptab", "p.ptab.gz", "p.bin"}) {
        SCOPED_TRACE(name);
        file(name, "ptab 1\ncount 4\nattribute position float 3\n");
        // Calls the emitter directly and not through run(), because the list has to hold particles
        // beforehand to show that a refused file neither adds to it nor clears it.
        std::vector<particle_info> out(2);
        generate_particles_file(0.0, 0.0, camera, 1.0, emitter, particle, nullptr, out, nullptr, nullptr,
                                false, nullptr);
        EXPECT_EQ(out.size(), 2u);
    }
    // An emitter with no file chosen is an ordinary state and simply gives no particles.
    emitter.emitterFile.path.clear();
    EXPECT_TRUE(run().empty());
}

} // namespace
