#include "framework/files/posix_exception.h"
#include "models/mesh/smooth_mesh.h"
#include "models/mesh/subdivide.h"
#include "models/obj/obj_reader.h"
#include "models/obj/obj_writer.h"
#include "models/prepare/model_prepare.h"
#include "obj_test_util.h"
#include "tests/support/fuzz_seed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Random and mutated OBJ text through the readers and the mesh builder. Every input must give a
// consistent object, or a clear error, and never read outside its buffer. Each run draws new inputs
// (tests/support/fuzz_seed.h).
namespace {

const char* const tokens[] = {"v ", "vt ", "vn ", "f ",  "usemtl ", "mtllib ", "/",           "//",    "-",
                              "+",  ".",   "e",   "E",   "\n",      "\r",      "\r\n",        " ",     "\t",
                              "0",  "1",   "2",   "3",   "-1",      "-4",      "99999999999", "1e999", "nan",
                              "#",  "\0",  "\v",  "1.5", "usemtl",  "mtllib",  "vt",          "vn",    "f"};

std::string random_text(std::mt19937& rng, std::size_t length) {
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(tokens) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> coin(0, 9);
    while (text.size() < length) {
        if (coin(rng) == 0) {
            text.push_back(static_cast<char>(byte(rng)));
        } else {
            const char* token = tokens[pick(rng)];
            text.append(token, token[0] == '\0' ? 1 : std::char_traits<char>::length(token));
        }
    }
    return text;
}

std::string mutate(std::mt19937& rng, std::string text, const std::vector<std::string>& pool) {
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> byte(0, 255);
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (kind(rng)) {
        case 0: // flip a byte
            if (at < text.size())
                text[at] = static_cast<char>(byte(rng));
            break;
        case 1: // insert a token
            text.insert(at, random_text(rng, 1 + rng() % 6));
            break;
        case 2: // delete a run
            if (at < text.size())
                text.erase(at, 1 + rng() % 16);
            break;
        case 3: { // duplicate a run
            if (at < text.size()) {
                const std::string run = text.substr(at, 1 + rng() % 64);
                text.insert(rng() % (text.size() + 1), run);
            }
            break;
        }
        case 4: { // splice in part of another input
            const std::string& other = pool[rng() % pool.size()];
            if (!other.empty()) {
                const std::size_t from = rng() % other.size();
                text.insert(at, other.substr(from, 1 + rng() % 256));
            }
            break;
        }
        default: // cut
            text.resize(at);
            break;
        }
    }
    return text;
}

// The model code downstream of the reader on whatever the reader gave: placement, projection,
// smoothing, subdivision and a write and read back.
void check_downstream(const obj_reader::object& obj, int variant, const std::string& scratch) {
    obj_reader::object placed = obj;
    model_utils::model_properties props;
    props.smooth_normals = true;
    props.smooth_threshold = variant % 2 == 0 ? 3.1f : 0.5f;
    props.uv_map_type = 2;
    props.snap_center = variant % 3 == 0;
    props.flip_y = variant % 5 == 0;
    props.normalize_to_size = true;
    props.normalize_size = 10.0f;
    const obj_reader::model model = model_utils::transform_obj(placed, props);
    EXPECT_EQ(model.materials.size() + 1, obj.material_starts.size());
    for (const auto& mesh : model.meshes) {
        obj_reader::mesh copy = *mesh;
        model_utils::smooth_mesh(copy, 0.5f, 0.001f);
    }

    if (obj.triplets.size() < 4000) {
        obj_reader::object refined = obj;
        model_utils::subdivide_model_obj(refined, 1);
        models_test::expect_consistent(refined);
    }

    obj_reader::write_obj(obj, scratch);
    if (std::filesystem::file_size(scratch) == 0) {
        // Nothing was written (no faces): the mapped reader refuses an empty file.
        EXPECT_THROW((void)obj_reader::read_obj(scratch), posix::exception);
    } else {
        models_test::expect_consistent(obj_reader::read_obj(scratch));
    }
}

void check(const std::string& text, int variant = -1, const std::string& scratch = {}) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 200)));

    // Decode from an exact-size heap block so that any over-read is caught.
    const std::vector<char> bytes(text.begin(), text.end());
    obj_reader::read_report report;
    obj_reader::object obj = obj_reader::decode_obj(bytes.data(), bytes.data() + bytes.size(), &report);
    models_test::expect_consistent(obj);
    EXPECT_LE(report.warnings.size(), obj_reader::read_report::max_warnings);

    obj_reader::object copy = obj;
    const obj_reader::model model(copy, false);
    for (const auto& mesh : model.meshes) {
        ASSERT_EQ(mesh->vertices.size() % 3, 0u);
    }

    // The stream reader either reads or refuses with a clear error.
    std::istringstream stream(text);
    try {
        models_test::expect_consistent(obj_reader::read_obj(stream));
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line"), std::string::npos) << e.what();
    }

    if (variant >= 0) {
        check_downstream(obj, variant, scratch);
    }
}

std::vector<std::string> seeds() {
    std::vector<std::string> pool = {
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
        "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0 0\r\nvn 0 0 1\r\nf 1/1/1 2/1/1 3/1/1\r\n",
        "usemtl a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf -4 -3 -2 -1\nusemtl b\nf 1//1 2//1 3//1\n",
        "mtllib x.mtl\nv 1 2\nf 1 1 1 1 1\nf\nf 0\n",
    };
    const std::filesystem::path dir = models_test::corpus_dir();
    if (!dir.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            pool.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return pool;
}

TEST(FuzzObjReader, RandomText) {
    const test_support::FuzzSeed seed;
    std::mt19937 rng(seed.value());
    for (int i = 0; i < 3000; ++i) {
        check(random_text(rng, rng() % 512));
        if (HasFatalFailure() || HasNonfatalFailure()) {
            return;
        }
    }
}

TEST(FuzzObjReader, MutatedSnippetsAndCorpus) {
    const std::vector<std::string> pool = seeds();
    if (models_test::corpus_dir().empty()) {
        std::cout << "OBJ corpus not found under " << QUORVALE_TESTDATA_DIR
                  << "; mutating the snippets only\n";
    }
    models_test::temp_dir dir("fuzz");
    const std::string scratch = (dir.path() / "written.obj").string();
    const test_support::FuzzSeed seed;
    std::mt19937 rng(seed.value());
    for (int i = 0; i < 4000; ++i) {
        // Every eighth input also goes through the model code downstream.
        const int variant = i % 8 == 0 ? i / 8 : -1;
        check(mutate(rng, pool[static_cast<std::size_t>(i) % pool.size()], pool), variant, scratch);
        if (HasFatalFailure() || HasNonfatalFailure()) {
            return;
        }
    }
}

} // namespace
