#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/render_context.h"
#include "Quorvale_render/renderer/table_cache.h"
#include "gl_test_support.h"
#include "renderer_test_support.h"

// The lighting tables kept on disk: a table is baked once and loaded after, equal to the bake; a
// file that does not match is baked again; a folder that cannot be written only costs the cache.

namespace {

namespace fs = std::filesystem;
namespace cache = gypsum::table_cache;
using namespace gl33core;

// A fresh cache folder named by QUORVALE_CACHE_DIR for the test, the previous value restored after.
class TableCache : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("QUORVALE_CACHE_DIR")) {
            had_old = true;
            old_value = old;
        }
        dir = fs::path(QUORVALE_TEST_OUTPUT_DIR) / "table-cache-test" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        use(dir.string());
    }
    void TearDown() override {
        if (had_old)
            setenv("QUORVALE_CACHE_DIR", old_value.c_str(), 1);
        else
            unsetenv("QUORVALE_CACHE_DIR");
    }
    static void use(const std::string& folder) { setenv("QUORVALE_CACHE_DIR", folder.c_str(), 1); }

    // The only table file of the folder.
    fs::path only_file() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir))
            files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files.front();
    }

    fs::path dir;
    bool had_old = false;
    std::string old_value;
};

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Ways a table file goes wrong, each applied to a good file of the folder.
struct damage {
    const char* name;
    std::function<void(const fs::path& file, const std::string& good)> apply;
    bool replaced = true; // a new bake writes a good file in its place
};

const std::vector<damage>& damages() {
    static const std::vector<damage> cases = {
        {"empty", [](const fs::path& f, const std::string&) { write_bytes(f, ""); }},
        {"short", [](const fs::path& f, const std::string& g) { write_bytes(f, g.substr(0, g.size() - 5)); }},
        {"longer", [](const fs::path& f, const std::string& g) { write_bytes(f, g + "x"); }},
        {"payload byte flipped",
         [](const fs::path& f, const std::string& g) {
             std::string b = g;
             b[b.size() - 3] ^= 0x10;
             write_bytes(f, b);
         }},
        {"another format version",
         [](const fs::path& f, const std::string& g) {
             std::string b = g;
             b[8] ^= 0x7f;
             write_bytes(f, b);
         }},
        {"another key under the name",
         [](const fs::path& f, const std::string& g) {
             std::string b = g;
             const std::size_t at = b.find("table=");
             b[at + 6] ^= 0x20; // the kind's first letter in the other case
             write_bytes(f, b);
         }},
        {"symbolic link to a good copy",
         [](const fs::path& f, const std::string& g) {
             const fs::path copy = f.parent_path().parent_path() / (f.filename().string() + ".copy");
             write_bytes(copy, g);
             fs::remove(f);
             fs::create_symlink(copy, f);
         },
         false},
        {"a folder",
         [](const fs::path& f, const std::string&) {
             fs::remove(f);
             fs::create_directory(f);
         },
         false},
    };
    return cases;
}

TEST_F(TableCache, AFileIsUsedOnlyWhenHeaderKeySizeAndChecksumMatch) {
    cache::key key("probe");
    key.add("size", 3).add("format", "floats");
    const std::vector<float> table = {1.5f, -2.0f, 3.25f};
    const std::size_t bytes = table.size() * sizeof(float);
    ASSERT_TRUE(cache::store(key, table.data(), bytes));
    std::vector<float> got(3);
    ASSERT_TRUE(cache::load(key, got.data(), bytes));
    EXPECT_EQ(got, table);

    // Another key or another size finds nothing.
    cache::key other("probe");
    other.add("size", 4).add("format", "floats");
    EXPECT_FALSE(cache::load(other, got.data(), bytes));
    EXPECT_FALSE(cache::load(key, got.data(), bytes - sizeof(float)));

    const fs::path file = only_file();
    const std::string good = read_bytes(file);
    for (const damage& d : damages()) {
        SCOPED_TRACE(d.name);
        fs::remove_all(file);
        write_bytes(file, good);
        d.apply(file, good);
        EXPECT_FALSE(cache::load(key, got.data(), bytes));
    }

    // No folder named: nothing read or written.
    unsetenv("QUORVALE_CACHE_DIR");
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    EXPECT_EQ(cache::folder(), "");
    EXPECT_FALSE(cache::load(key, got.data(), bytes));
    setenv("XDG_CACHE_HOME", (dir / "xdg").c_str(), 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(cache::folder(), (dir / "xdg" / "quorvale").string());
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(cache::folder(), (dir / "home" / ".cache" / "quorvale").string());
    if (xdg)
        setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1);
    if (home)
        setenv("HOME", saved_home.c_str(), 1);
}

// The BRDF table of a render context, read back.
std::vector<float> brdf_of(gypsum::render_context& ctx) {
    gl::acquire_context scope(ctx);
    gl::bind_texture(GL_TEXTURE_2D, ctx.pipeline.brdf_lut->get());
    std::vector<float> texels;
    cache::read_texels(GL_TEXTURE_2D, 0, 512, 512, 2, texels);
    return texels;
}

// A render context bakes its BRDF table once per machine: a second context loads the same texels.
TEST_F(TableCache, TheBrdfTableIsBakedOnceAndLoadedEqualAfter) {
    gl::global_context global;
    const long long before = cache::bakes();
    std::vector<float> baked;
    {
        gypsum::render_context first(global);
        baked = brdf_of(first);
    }
    EXPECT_EQ(cache::bakes(), before + 1);
    gypsum::render_context second(global);
    EXPECT_EQ(cache::bakes(), before + 1) << "loaded, not baked";
    EXPECT_TRUE(brdf_of(second) == baked);
}

// The environment maps of a renderer with a small picture, read back level by level.
struct environment_maps {
    std::vector<float> texels;
    bool operator==(const environment_maps& o) const { return texels == o.texels; }
};

environment_maps render_environment(gl_test::picture_source& picture, int irradiance_samples = 16) {
    auto r = gl_test::make_renderer(&picture);
    r->set_target({0, 0, 7, 7}, gypsum::pixel_type::bits8, 1);
    r->set_camera(gl_test::camera(8, 8, 8, 50, 1000));
    gypsum::environment_settings env;
    env.environment_source = {false, gypsum::texture_source_id(1u)};
    env.mix_tex = 1;
    env.irradiance_samples = irradiance_samples;
    env.specular_samples = 4;
    env.specular_samples_later = 4;
    env.specular_face = {0, 0, 31, 31};
    r->set_environment(env);
    const std::uint32_t quad = r->add_model(gl_test::quad_model());
    gl_test::add(*r, quad, {0, 0, 200}, 100);
    r->prepare_frame();
    r->render_frame(1.0f);

    environment_maps out;
    const auto& e = *r->environment;
    const int reflection = std::max(picture.width / 4, 1);
    struct part {
        const gl::texture* cube;
        int level;
        int size;
    };
    for (const part& p : {part{e.irradiance.get(), 0, 32}, part{e.reflection.get(), 0, reflection},
                          part{e.specular.get(), 0, 32}, part{e.specular.get(), 4, 2}}) {
        gl::bind_texture(GL_TEXTURE_CUBE_MAP, p.cube->get());
        for (int f = 0; f < 6; ++f)
            cache::read_texels(static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + f),
                               p.level, p.size, p.size, 4, out.texels);
    }
    return out;
}

// The process-wide render context made (and its BRDF table with it) before bakes are counted.
void warm_up() {
    gl_test::make_renderer();
}

gl_test::picture_source gradient(int width, int height) {
    gl_test::picture_source picture;
    picture.fill(width, height, {255, 0, 0, 0});
    for (int i = 0; i < width * height; ++i)
        picture.pixels[static_cast<std::size_t>(i)] = {255, static_cast<unsigned char>(i * 7),
                                                       static_cast<unsigned char>(i * 3), 90};
    return picture;
}

// The environment maps are baked once per picture and settings; every damaged file is ignored, baked
// again to the same texels and replaced by a good file (a symbolic link or a folder in its place is
// left alone and never read).
TEST_F(TableCache, EnvironmentMapsAreLoadedWhenTheFileMatchesAndBakedAgainOtherwise) {
    gl_test::picture_source picture = gradient(16, 8);
    warm_up();
    const long long start = cache::bakes();
    const environment_maps fresh = render_environment(picture);
    ASSERT_EQ(cache::bakes(), start + 1);
    // The render context's BRDF table may be in the folder too.
    fs::path file;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("environment-", 0) == 0)
            file = e.path();
    ASSERT_FALSE(file.empty());
    const std::string good = read_bytes(file);

    EXPECT_TRUE(render_environment(picture) == fresh);
    EXPECT_EQ(cache::bakes(), start + 1) << "loaded, not baked";

    for (const damage& d : damages()) {
        SCOPED_TRACE(d.name);
        fs::remove_all(file);
        write_bytes(file, good);
        d.apply(file, good);
        const long long before = cache::bakes();
        EXPECT_TRUE(render_environment(picture) == fresh);
        EXPECT_EQ(cache::bakes(), before + 1);
        if (d.replaced) {
            EXPECT_EQ(read_bytes(file), good);
        }
    }

    // Another picture or other sample counts are other tables.
    fs::remove_all(file);
    gl_test::picture_source other = gradient(16, 8);
    other.pixels[5].red ^= 1;
    const long long before = cache::bakes();
    render_environment(other);
    render_environment(picture, 32);
    EXPECT_EQ(cache::bakes(), before + 2);
    EXPECT_TRUE(render_environment(picture) == fresh);
    EXPECT_EQ(cache::bakes(), before + 3) << "the file of the picture was removed";
}

// A cache folder that cannot be made: every renderer bakes and renders as before.
TEST_F(TableCache, AFolderThatCannotBeWrittenOnlyMeansBakingEachTime) {
    gl_test::picture_source picture = gradient(16, 8);
    warm_up();
    const long long start = cache::bakes();
    const environment_maps fresh = render_environment(picture);
    write_bytes(dir / "a-file", "not a folder");
    use((dir / "a-file" / "cache").string());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(render_environment(picture) == fresh);
        EXPECT_EQ(cache::bakes(), start + 2 + i);
    }
    EXPECT_FALSE(fs::exists(dir / "a-file" / "cache"));
}

} // namespace
