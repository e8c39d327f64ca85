// Project save and open, and rendering to PNG.
#include "host_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <png.h>

namespace fs = std::filesystem;
using host::Value;

namespace {

// Creating folders that already exist is not an error, so every test can call this. Files from an
// earlier run stay in place until a test writes over them.
std::string outDir() {
    std::string d = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host";
    fs::create_directories(d);
    return d;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the host opens it.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Reads a PNG as 16-bit RGBA.
std::vector<uint16_t> readPng16(const std::string& path, int* w, int* h, int* bits) {
    FILE* f = std::fopen(path.c_str(), "rb");
    // ASSERT_NE would expand to a bare return, which does not compile in a function returning a
    // vector. On failure the result is empty and the three out values are left as the caller set
    // them.
    EXPECT_NE(f, nullptr);
    if (!f)
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    *w = int(png_get_image_width(png, info));
    *h = int(png_get_image_height(png, info));
    *bits = png_get_bit_depth(png, info);
    // PNG stores 16-bit samples with the high byte first; swapping lets a little-endian machine
    // read them as uint16_t below. It has to be requested before png_read_update_info, which
    // applies the transformations to the row layout.
    if (*bits == 16)
        png_set_swap(png);
    png_read_update_info(png, info);
    size_t rb = png_get_rowbytes(png, info);
    std::vector<uint8_t> raw(rb * size_t(*h));
    for (int y = 0; y < *h; ++y)
        png_read_row(png, raw.data() + rb * size_t(y), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    // Four samples per pixel are assumed and no transformation adds an alpha channel, so the PNG
    // must already be RGBA.
    std::vector<uint16_t> out(size_t(*w) * size_t(*h) * 4);
    // 8-bit samples are widened but not scaled: white reads as 255 from an 8-bit file and as 65535
    // from a 16-bit one.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = *bits == 16 ? reinterpret_cast<uint16_t*>(raw.data())[i] : raw[i];
    return out;
}

} // namespace

TEST_F(HostFixture, AProjectSavedAndReopenedKeepsItsEffectsAndValues) {
    host::EffectInstance* e = apply();
    host::EffectInstance* second = apply();
    Value v;
    v.v[0] = 12.5;
    h->setParam(*e, P_AMOUNT, v, 0.0); // a keyframe at 0 ...
    v.v[0] = 90;
    h->setParam(*e, P_AMOUNT, v, 1.0); // ... and at 1 s
    v.v[0] = 3;
    h->setParam(*e, P_MODE, v);
    v.v[0] = 0;
    h->setParam(*e, P_ENABLE, v);
    v.v = {1, 0.2, 0.4, 0.6};
    h->setParam(*e, P_TINT, v);
    v.v = {10, 20, 0, 0};
    h->setParam(*e, P_CENTRE, v);
    Value arb;
    // The 16 bytes hold a 4-byte tag at offset 0 and a double at offset 8, its natural alignment.
    // arbValue has to find the 9.75 there after reopening.
    arb.arb = h->newPFHandle(16);
    A_u_long magic = 0x41524244;
    double value = 9.75;
    std::memcpy(host::fromPF(arb.arb)->data, &magic, 4);
    std::memcpy(static_cast<uint8_t*>(host::fromPF(arb.arb)->data) + 8, &value, 8);
    h->setParam(*second, P_DATA, arb);
    // The test gives up its own handle before saving, so the later check for 9.75 depends on the
    // stream holding its own data.
    h->disposePFHandle(arb.arb);
    // The text is stored while the expression is switched off, so the two have to survive the file
    // independently.
    e->streams[P_MODE].expression = "value";
    e->streams[P_MODE].expression_on = false;
    e->streams[P_TINT].dyn_flags |= AEGP_DynStreamFlag_HIDDEN;
    e->name = "Renamed 100%";
    second->flags &= ~AEGP_EffectFlags_ACTIVE;
    A_long c = counter(*e);
    EXPECT_EQ(c, 2); // two supervised changes
    // New projects here are 8 bits deep, so reading 16 after reopening shows that the value came
    // from the file.
    h->project().bit_depth = 16;

    std::string path = outDir() + "/saved.json";
    std::string err;
    ASSERT_EQ(h->save(path, &err), PF_Err_NONE) << err;
    EXPECT_EQ(h->project().path, path);
    // Takes plain copies that outlive the host. The arb handles are cleared because they would
    // dangle once their host is gone; that data is checked separately through arbValue.
    auto values = [](host::EffectInstance& x) {
        std::vector<host::Stream> out;
        for (auto& s : x.streams) {
            host::Stream copy = s;
            copy.value.arb = nullptr;
            copy.revision = 0;
            for (auto& k : copy.keys)
                k.value.arb = nullptr;
            out.push_back(copy);
        }
        return out;
    };
    auto before = values(*e), before2 = values(*second);
    A_long layer_id = layer->id;
    // From here e, second and layer dangle; only the copies taken above may be used.
    h.reset();

    // A fresh host opens it through UNFLATTEN and SEQUENCE_RESETUP.
    start();
    // Drops the calls made while starting, so that the command counts at the end describe the
    // opening alone.
    h->calls.clear();
    ASSERT_EQ(h->open(path, &err), PF_Err_NONE) << err;
    EXPECT_EQ(h->project().bit_depth, 16);
    host::Comp* c2 = h->firstComp();
    ASSERT_NE(c2, nullptr);
    ASSERT_EQ(c2->layers.size(), 1u);
    host::Layer* l2 = c2->layers[0].get();
    EXPECT_EQ(l2->id, layer_id);
    ASSERT_EQ(l2->effects.size(), 2u);
    host::EffectInstance& e2 = *l2->effects[0];
    host::EffectInstance& s2 = *l2->effects[1];
    auto after = values(e2), after2 = values(s2);
    ASSERT_EQ(after.size(), before.size());
    // Index 0 is the effect's input layer, which has no value of its own to compare.
    for (size_t i = 1; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].value.v, before[i].value.v);
        EXPECT_EQ(after[i].keys.size(), before[i].keys.size());
        // Bounded by both sizes because the size check above does not stop the test when it fails.
        for (size_t k = 0; k < after[i].keys.size() && k < before[i].keys.size(); ++k) {
            EXPECT_EQ(after[i].keys[k].time, before[i].keys[k].time);
            EXPECT_EQ(after[i].keys[k].value.v, before[i].keys[k].value.v);
        }
        EXPECT_EQ(after[i].expression, before[i].expression);
        EXPECT_EQ(after[i].expression_on, before[i].expression_on);
        EXPECT_EQ(after[i].dyn_flags, before[i].dyn_flags);
        EXPECT_EQ(after2[i].value.v, before2[i].value.v);
    }
    EXPECT_EQ(e2.name, "Renamed 100%");
    EXPECT_EQ(s2.flags & AEGP_EffectFlags_ACTIVE, 0);
    EXPECT_EQ(arbValue(s2.streams[P_DATA].value.arb), 9.75);
    // P_DATA was set only on the second instance, so the first must still give its initial 1.5.
    // This would catch data restored to the wrong instance.
    EXPECT_EQ(arbValue(e2.streams[P_DATA].value.arb), 1.5);
    // Still 2: opening must neither lose the count nor treat restored values as new supervised
    // changes.
    EXPECT_EQ(counter(e2), c);
    auto cmds = lifecycle();
    // One RESETUP for each of the two effects. A SETUP would mean sequence data was created afresh
    // instead of restored from its flattened form.
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), PF_Cmd_SEQUENCE_RESETUP), 2);
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), PF_Cmd_SEQUENCE_SETUP), 0);
    EXPECT_TRUE(h->errors.empty());
}

// Effects resolve the paths they keep relative to the project against its folder: the path the host
// reports is absolute however the project was named.
TEST_F(HostFixture, TheProjectPathIsAbsoluteHoweverItWasGiven) {
    const std::filesystem::path dir = std::filesystem::path(outDir()) / "relative";
    std::filesystem::create_directories(dir);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // Built from the working directory as the system reports it after the change, so it is
    // absolute even if the output folder was given as a relative path.
    const std::string expected = (std::filesystem::current_path() / "rel.json").string();
    std::string err;
    const PF_Err saved = h->save("./rel.json", &err);
    const std::string after_save = h->project().path;
    const PF_Err opened = h->open("rel.json", &err);
    const std::string after_open = h->project().path;
    // The working directory belongs to the whole process. It is put back before the first ASSERT,
    // since a failing ASSERT returns at once and would leave later tests running in this folder.
    std::filesystem::current_path(before);
    ASSERT_EQ(saved, PF_Err_NONE) << err;
    ASSERT_EQ(opened, PF_Err_NONE) << err;
    EXPECT_EQ(after_save, expected);
    EXPECT_EQ(after_open, expected);
}

TEST_F(HostFixture, BadProjectFilesGiveAClearErrorAndKeepTheOpenProject) {
    host::EffectInstance* e = apply();
    std::string good = outDir() + "/good.json";
    std::string err;
    ASSERT_EQ(h->save(good, &err), PF_Err_NONE);
    std::ifstream in(good);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Changes the first match only. A pattern that is not found fails the test, because the
    // unchanged text would be a good project and the case would prove nothing.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            t.replace(at, from.size(), to);
        return t;
    };
    // Each case carries one kind of damage and a fragment its error must contain. For "bad_base64"
    // the star is outside the base64 alphabet, while the "AAAA" of "damaged_arb" is valid base64
    // for three zero bytes, so there the text decodes and the data itself is refused.
    struct Case {
        const char* name;
        std::string text;
        const char* expect;
    } cases[] = {
        {"broken", "{ \"compositions\": [", "line"},
        {"not_object", "[1,2]", "not a project"},
        {"unknown_effect", replaced(kTestEffect, "No Such Effect"), "unknown effect"},
        {"bad_layer", replaced("\"type\": \"solid\"", "\"type\": \"hologram\""), "unknown layer type"},
        {"bad_depth", replaced("\"bit_depth\": 8", "\"bit_depth\": 12"), "bit_depth"},
        {"bad_size", replaced("\"width\": 64", "\"width\": -4"), "width"},
        {"bad_base64", replaced("\"arb\": \"", "\"arb\": \"*"), "base64"},
        {"damaged_arb", replaced("\"arb\": \"", "\"arb\": \"AAAA"), "damaged arbitrary data"},
        {"bad_index", replaced("\"index\": 1,", "\"index\": 99,"), "out of range"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = outDir() + "/" + c.name + ".json";
        writeText(path, c.text);
        // Otherwise a message left by the previous case could satisfy the search.
        err.clear();
        EXPECT_NE(h->open(path, &err), PF_Err_NONE);
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
    err.clear();
    EXPECT_NE(h->open(outDir() + "/missing.json", &err), PF_Err_NONE);
    EXPECT_NE(err.find("cannot open"), std::string::npos);
    (void)e;
    // Whatever failed, the host still opens a good file and exits clean.
    ASSERT_EQ(h->open(good, &err), PF_Err_NONE) << err;
    // One layer, as saved: opening replaces the project and does not add to it.
    EXPECT_EQ(h->firstComp()->layers.size(), 1u);
    h->exit();
    // Counted after exit, when the open project has let go of its memory too; anything left would
    // include leaks from the failed opens.
    EXPECT_EQ(h->memory().liveCount(), 0u);
}

TEST_F(HostFixture, AWhite16BitSolidIsWrittenAs65535) {
    // Project depth, bits per sample in the PNG, and the value of white there. A 32-bit float
    // project is written with 16-bit samples.
    struct Case {
        int depth;
        int bits;
        uint16_t white;
    } cases[] = {{8, 8, 255}, {16, 16, 65535}, {32, 16, 65535}};
    apply(); // the test effect copies its input
    for (auto& c : cases) {
        SCOPED_TRACE(c.depth);
        h->project().bit_depth = c.depth;
        host::Image img;
        ASSERT_EQ(h->renderFrame(*comp, 0.0, img), PF_Err_NONE);
        EXPECT_EQ(img.depth, c.depth);
        std::string path = outDir() + "/white" + std::to_string(c.depth) + ".png";
        std::string err;
        ASSERT_TRUE(host::writePng(path, img, &err)) << err;
        // Named hh because h is the fixture's host.
        int w = 0, hh = 0, bits = 0;
        auto px = readPng16(path, &w, &hh, &bits);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(hh, 32);
        EXPECT_EQ(bits, c.bits);
        ASSERT_FALSE(px.empty());
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(px[size_t(k)], c.white) << k;
    }
    // Float values above 1 are clamped; host 16-bit half white is 32767/32768 of 65535.
    host::Image f;
    f.allocate(2, 1, 32);
    // Pixels are held as alpha, red, green, blue, but PNG order is red, green, blue, alpha. So 1.5
    // comes back in px[0], -0.5 in px[1], 0.5 in px[2] and 2.0 in px[3].
    float over[4] = {2.0f, 1.5f, -0.5f, 0.5f};
    f.set(0, 0, over);
    std::string path = outDir() + "/clamp.png";
    ASSERT_TRUE(host::writePng(path, f, nullptr));
    int w = 0, hh = 0, bits = 0;
    auto px = readPng16(path, &w, &hh, &bits);
    ASSERT_EQ(px.size(), 8u);
    EXPECT_EQ(px[0], 65535); // red
    EXPECT_EQ(px[1], 0);     // green
    // 0.5 * 65535 is 32767.5, which rounds up.
    EXPECT_EQ(px[2], 32768); // blue 0.5
    EXPECT_EQ(px[3], 65535); // alpha
}

TEST_F(HostFixture, RenderingPassesParametersAndFootage) {
    // A red 8-bit PNG as footage, under the white solid moved aside.
    const float red[4] = {1, 1, 0, 0};
    std::string png = outDir() + "/red.png";
    ASSERT_TRUE(writeFlatPng(png, 8, 4, red));
    std::string err;
    host::Layer* foot = h->addFootageLayer(*comp, png, &err);
    ASSERT_NE(foot, nullptr) << err;
    // The position places the layer's centre: an 8x4 picture at (4, 2) covers x 0 to 7 and y 0 to
    // 3. Pixel (3, 1) is therefore inside it and (20, 20) outside.
    foot->stream(AEGP_LayerStream_POSITION)->value.v = {4, 2, 0, 0};
    // Far outside the 64x32 frame, so the solid cannot cover the pixels checked below.
    layer->stream(AEGP_LayerStream_POSITION)->value.v = {1000, 1000, 0, 0};
    EXPECT_EQ(h->addFootageLayer(*comp, outDir() + "/missing.png", &err), nullptr);
    EXPECT_FALSE(err.empty());

    host::EffectInstance* e = nullptr;
    ASSERT_EQ(h->applyEffect(*foot, *plugin, &e), PF_Err_NONE);
    host::Image img;
    ASSERT_EQ(h->renderFrame(*comp, 0.0, img), PF_Err_NONE);
    float px[4];
    img.get(3, 1, px);
    EXPECT_EQ(px[0], 1.f);
    EXPECT_EQ(px[1], 1.f);
    EXPECT_EQ(px[2], 0.f);
    // No layer reaches this pixel, so its alpha is 0.
    img.get(20, 20, px);
    EXPECT_EQ(px[0], 0.f);
    // "Enable" off: the effect blanks its output.
    Value off;
    // A fresh Value holds 0, which unticks the checkbox.
    h->setParam(*e, P_ENABLE, off);
    ASSERT_EQ(h->renderFrame(*comp, 0.0, img), PF_Err_NONE);
    img.get(3, 1, px);
    EXPECT_EQ(px[0], 0.f);
}
