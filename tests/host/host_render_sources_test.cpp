// What layers render from: compositions inside compositions at the layer's time (through frames,
// layer frames and the render suite), text drawn with the text font, the downsample effects are
// told, and the camera a new camera layer starts as.
#include "host_fixture.h"

#include "host/src/text_layer.h"
#include "host/src/world_ops.h"

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Colour = std::array<float, 4>; // A, R, G, B

constexpr Colour kRed{1, 1, 0, 0}, kGreen{1, 0, 1, 0}, kClear{0, 0, 0, 0};

Colour pixel(const host::Image& img, int x, int y) {
    Colour c{};
    img.get(x, y, c.data());
    return c;
}

void expectColour(const host::Image& img, int x, int y, const Colour& want, float tolerance = 1e-3f) {
    ASSERT_TRUE(x >= 0 && y >= 0 && x < img.width && y < img.height) << x << "," << y;
    const Colour got = pixel(img, x, y);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(got[size_t(k)], want[size_t(k)], tolerance) << "channel " << k << " at " << x << "," << y;
}

// The rows and columns that hold any alpha; empty (x0 > x1) when none does.
struct Ink {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};
Ink inkOf(const host::Image& img) {
    Ink ink;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (pixel(img, x, y)[0] > 0) {
                ink.x0 = std::min(ink.x0, x);
                ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y);
                ink.y1 = std::max(ink.y1, y);
            }
    return ink;
}

std::string outDir() {
    std::string d = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-render-sources";
    fs::create_directories(d);
    return d;
}

} // namespace

class HostRenderSources : public HostFixture {
protected:
    // "Inner", 8 x 8: red for its first second, green for its second.
    host::Comp* innerComp() {
        host::Comp* inner = h->newComp("Inner", 8, 8, 25, 2)->comp.get();
        host::Layer* red = h->addSolid(*inner, "Red", {1, 1, 0, 0}, 8, 8);
        red->duration = 1;
        host::Layer* green = h->addSolid(*inner, "Green", {1, 0, 1, 0}, 8, 8);
        green->in_point = 1;
        green->duration = 1;
        return inner;
    }

    // The test effect's variables, read through the loaded library.
    template <class T> T* effectVariable(const char* name) {
        T* v = static_cast<T*>(dlsym(plugin->dl, name));
        EXPECT_NE(v, nullptr) << name;
        return v;
    }

    // A text layer on top of the fixture's comp (64 x 32), with a transparent background.
    host::Layer* textLayer(const std::string& text, double size,
                           const std::array<double, 4>& argb = {1, 1, 0.5, 0}) {
        comp->layers.clear(); // only the text
        host::Layer* t = h->addLayer(*comp, AEGP_ObjectType_TEXT, "Text");
        t->text = text;
        t->text_size = size;
        t->text_colour = argb;
        return t;
    }
};

// A composition layer shows its composition at the layer's time: comp time minus its in point.
TEST_F(HostRenderSources, ACompositionLayerRendersItsCompositionAtTheLayersTime) {
    host::Comp* inner = innerComp();
    comp->layers.clear();
    comp->bg = {1, 0, 0, 1}; // opaque blue
    std::string err;
    host::Layer* shown = h->addCompLayer(*comp, *inner->item, &err);
    ASSERT_NE(shown, nullptr) << err;
    shown->in_point = 0.5;
    EXPECT_EQ(shown->name, "Inner");
    EXPECT_EQ(shown->duration, 2); // as long as its composition
    // Centred: the 8 x 8 picture covers x 28..35, y 12..19 of the 64 x 32 frame.
    const Colour blue{1, 0, 0, 1};
    struct Case {
        double comp_time;
        Colour centre; // at (32, 16)
    } cases[] = {
        {0.25, blue},                // before the layer starts
        {0.6, kRed},                 // its composition at 0.1 s
        {1.4, kRed},                 // at 0.9 s
        {1.6, kGreen},               // at 1.1 s
        {2.44, kGreen}, {2.5, blue}, // the layer has ended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comp_time);
        host::Image frame;
        ASSERT_EQ(h->renderFrame(*comp, c.comp_time, frame), PF_Err_NONE) << h->renderer().lastError();
        expectColour(frame, 32, 16, c.centre);
        expectColour(frame, 27, 16, blue); // beside the picture
        // The layer frame alone: the composition's size, at the same time.
        host::Image alone;
        ASSERT_EQ(h->renderLayerFrame(*shown, c.comp_time, alone), PF_Err_NONE);
        EXPECT_EQ(alone.width, 8);
        EXPECT_EQ(alone.height, 8);
        if (c.centre != blue)
            expectColour(alone, 4, 4, c.centre);
    }

    // The render suite: the layer's frame by layer render options, the composition's by item ones.
    auto* lro = suite<AEGP_LayerRenderOptionsSuite2>(kAEGPLayerRenderOptionsSuite, 2);
    auto* ro = suite<AEGP_RenderOptionsSuite4>(kAEGPRenderOptionsSuite, 4);
    auto* rs = suite<AEGP_RenderSuite4>(kAEGPRenderSuite, 4);
    auto* ws = suite<AEGP_WorldSuite3>(kAEGPWorldSuite, 3);
    auto worldCentre = [&](AEGP_FrameReceiptH receipt) {
        AEGP_WorldH world = nullptr;
        EXPECT_EQ(rs->AEGP_GetReceiptWorld(receipt, &world), 0);
        PF_EffectWorld w{};
        EXPECT_EQ(ws->AEGP_FillOutPFEffectWorld(world, &w), 0);
        Colour c{};
        host::worldGet(w, 4, 4, c.data());
        return c;
    };
    AEGP_LayerRenderOptionsH lopts = nullptr;
    ASSERT_EQ(lro->AEGP_NewFromLayer(0, reinterpret_cast<AEGP_LayerH>(shown), &lopts), 0);
    ASSERT_EQ(lro->AEGP_SetTime(lopts, A_Time{160, 100}), 0); // 1.6 s of the comp: green
    AEGP_FrameReceiptH receipt = nullptr;
    ASSERT_EQ(rs->AEGP_RenderAndCheckoutLayerFrame(lopts, nullptr, nullptr, &receipt), 0);
    EXPECT_EQ(worldCentre(receipt), kGreen);
    rs->AEGP_CheckinFrame(receipt);
    lro->AEGP_Dispose(lopts);
    AEGP_RenderOptionsH opts = nullptr;
    ASSERT_EQ(ro->AEGP_NewFromItem(0, reinterpret_cast<AEGP_ItemH>(inner->item), &opts), 0);
    ASSERT_EQ(ro->AEGP_SetTime(opts, A_Time{50, 100}), 0); // its own 0.5 s: red
    ASSERT_EQ(rs->AEGP_RenderAndCheckoutFrame(opts, nullptr, nullptr, &receipt), 0);
    EXPECT_EQ(worldCentre(receipt), kRed);
    rs->AEGP_CheckinFrame(receipt);
    ro->AEGP_Dispose(opts);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

// Compositions of compositions: each layer's in point shifts the time of the one it shows, and the
// effects inside run at their own layer's time.
TEST_F(HostRenderSources, CompositionsNestAndTheirEffectsRun) {
    host::Comp* inner = innerComp();
    host::EffectInstance* e = nullptr;
    ASSERT_EQ(h->applyEffect(*inner->layers.back(), *plugin, &e), PF_Err_NONE); // on the red solid
    host::Comp* middle = h->newComp("Middle", 8, 8, 25, 3)->comp.get();
    host::Layer* in_middle = h->addCompLayer(*middle, *inner->item);
    ASSERT_NE(in_middle, nullptr);
    in_middle->in_point = 0.5;
    comp->layers.clear();
    host::Layer* in_outer = h->addCompLayer(*comp, *middle->item);
    ASSERT_NE(in_outer, nullptr);
    in_outer->in_point = 0.25;
    struct Case {
        double outer_time;
        Colour centre;
    } cases[] = {
        {0.5, kClear},  // the middle at 0.25 s: before its layer starts
        {1.0, kRed},    // middle 0.75 s, inner 0.25 s
        {1.9, kGreen},  // middle 1.65 s, inner 1.15 s
        {2.76, kClear}, // middle 2.51 s: the inner layer has ended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer_time);
        host::Image frame;
        ASSERT_EQ(h->renderFrame(*comp, c.outer_time, frame), PF_Err_NONE) << h->renderer().lastError();
        expectColour(frame, 32, 16, c.centre);
    }
    // The effect on the red solid ran for the frame at 1.0 s, at its layer's time 0.25 s.
    h->calls.clear();
    host::Image frame;
    ASSERT_EQ(h->renderFrame(*comp, 1.0, frame), PF_Err_NONE);
    EXPECT_EQ(lifecycle(e->uid), (std::vector<int>{PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER}));
    // "Enable" off blanks the red solid inside both compositions.
    host::Value off;
    ASSERT_EQ(h->setParam(*e, P_ENABLE, off), PF_Err_NONE);
    ASSERT_EQ(h->renderFrame(*comp, 1.0, frame), PF_Err_NONE);
    expectColour(frame, 32, 16, kClear);
}

// A composition never shows itself: the host and the layer suite refuse it at any depth, and a
// cycle made behind their back is a render error, never an endless render.
TEST_F(HostRenderSources, ACompositionInsideItselfIsRefused) {
    host::Comp* inner = innerComp();
    host::Comp* middle = h->newComp("Middle", 8, 8, 25, 2)->comp.get();
    ASSERT_NE(h->addCompLayer(*middle, *inner->item), nullptr);
    ASSERT_NE(h->addCompLayer(*comp, *middle->item), nullptr);
    auto* ls = suite<AEGP_LayerSuite5>(kAEGPLayerSuite, 5);
    struct Case {
        const char* name;
        host::Comp* into;
        host::Comp* shown;
    } cases[] = {
        {"itself", inner, inner},
        {"its holder", inner, middle},
        {"its holder's holder", inner, comp},
        {"the middle's holder", middle, comp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t layers = c.into->layers.size();
        std::string err;
        EXPECT_EQ(h->addCompLayer(*c.into, *c.shown->item, &err), nullptr);
        EXPECT_EQ(err, "\"" + c.shown->item->name + "\" would contain itself");
        A_Boolean valid = true;
        ASSERT_EQ(ls->AEGP_IsAddLayerValid(reinterpret_cast<AEGP_ItemH>(c.shown->item),
                                           reinterpret_cast<AEGP_CompH>(c.into), &valid),
                  0);
        EXPECT_FALSE(valid);
        AEGP_LayerH added = nullptr;
        EXPECT_EQ(ls->AEGP_AddLayer(reinterpret_cast<AEGP_ItemH>(c.shown->item),
                                    reinterpret_cast<AEGP_CompH>(c.into), &added),
                  PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(c.into->layers.size(), layers);
    }
    // The other way round is allowed, through the suite as well.
    A_Boolean valid = false;
    ls->AEGP_IsAddLayerValid(reinterpret_cast<AEGP_ItemH>(inner->item), reinterpret_cast<AEGP_CompH>(comp),
                             &valid);
    EXPECT_TRUE(valid);
    AEGP_LayerH added = nullptr;
    ASSERT_EQ(ls->AEGP_AddLayer(reinterpret_cast<AEGP_ItemH>(inner->item), reinterpret_cast<AEGP_CompH>(comp),
                                &added),
              0);
    AEGP_ItemH source = nullptr;
    ls->AEGP_GetLayerSourceItem(added, &source);
    EXPECT_EQ(source, reinterpret_cast<AEGP_ItemH>(inner->item));
    // A layer that is no composition's is still refused as before: a folder.
    EXPECT_EQ(h->addCompLayer(*comp, *h->project().root()), nullptr);

    // A cycle set in the model directly: the render refuses it, names it, and the host goes on.
    host::Layer* back = h->addLayer(*inner, AEGP_ObjectType_AV, "Back");
    back->source = comp->item;
    host::Image frame;
    EXPECT_EQ(h->renderFrame(*comp, 0.5, frame), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_NE(h->renderer().lastError().find("contains itself"), std::string::npos)
        << h->renderer().lastError();
    EXPECT_EQ(frame.width, 0);
    EXPECT_EQ(h->renderer().memoryInUse(), 0u);
    back->source = nullptr;
    EXPECT_EQ(h->renderFrame(*comp, 0.5, frame), PF_Err_NONE);
    EXPECT_EQ(h->renderer().lastError(), "");
}

// A chain of compositions, each showing the next `shows` times (layer i of a level starting at
// i * offset(level) s), the last showing "Inner". Returns the outermost; the fixture's comp is left.
host::Comp* fanOut(host::Host& h, host::Comp* inner, int levels, int shows,
                   const std::function<double(int)>& offset) {
    host::Comp* next = inner;
    for (int level = levels - 1; level >= 0; --level) {
        host::Comp* c = h.newComp("Level " + std::to_string(level), 8, 8, 25, 100)->comp.get();
        for (int i = 0; i < shows; ++i) {
            host::Layer* l = h.addCompLayer(*c, *next->item);
            EXPECT_NE(l, nullptr);
            l->in_point = i * offset(level);
            l->duration = 100;
        }
        next = c;
    }
    return next;
}

// A composition several layers show is rendered once per time within a frame: six levels, each
// showing the next three times at one time, run the effect inside once, not 3^6 times.
TEST_F(HostRenderSources, ACompositionShownManyTimesAtOneTimeRendersOncePerFrame) {
    host::Comp* inner = innerComp();
    host::EffectInstance* e = nullptr;
    ASSERT_EQ(h->applyEffect(*inner->layers.back(), *plugin, &e), PF_Err_NONE); // on the red solid
    host::Comp* top = fanOut(*h, inner, 6, 3, [](int) { return 0.0; });
    h->calls.clear();
    host::Image frame;
    ASSERT_EQ(h->renderFrame(*top, 0.5, frame), PF_Err_NONE) << h->renderer().lastError();
    expectColour(frame, 4, 4, kRed);
    EXPECT_EQ(lifecycle(e->uid), (std::vector<int>{PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER}));
    // The next frame renders it again, once; the frame holds only its own picture.
    h->calls.clear();
    ASSERT_EQ(h->renderFrame(*top, 0.75, frame), PF_Err_NONE) << h->renderer().lastError();
    expectColour(frame, 4, 4, kRed);
    EXPECT_EQ(lifecycle(e->uid), (std::vector<int>{PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER}));
    EXPECT_EQ(h->renderer().memoryInUse(), host::imageBytes(8, 8, 8));
    frame.release();
    EXPECT_EQ(h->renderer().memoryInUse(), 0u);
}

// Compositions showing each other at ever new times (3^10 different times of the innermost) end
// the frame with one refusal, holding nothing; the host renders on.
TEST_F(HostRenderSources, AFrameThatWouldRenderTooManyLayersIsRefused) {
    host::Comp* inner = innerComp();
    host::Comp* top = fanOut(*h, inner, 10, 3, [](int level) { return 1e-6 * std::pow(3.0, level); });
    host::Image frame;
    EXPECT_EQ(h->renderFrame(*top, 0.5, frame), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_NE(h->renderer().lastError().find("more than 10000 layers"), std::string::npos)
        << h->renderer().lastError();
    EXPECT_EQ(h->renderer().memoryInUse(), 0u);
    EXPECT_EQ(h->renderFrame(*comp, 0.5, frame), PF_Err_NONE) << h->renderer().lastError();
}

// Composition layers and text layers keep what they show through save and open.
TEST_F(HostRenderSources, CompositionAndTextLayersComeBackFromTheProjectFile) {
    host::Comp* inner = innerComp();
    ASSERT_NE(h->addCompLayer(*comp, *inner->item), nullptr);
    host::Layer* t = h->addLayer(*comp, AEGP_ObjectType_TEXT, "Title");
    t->text = "Hi\nthere";
    t->text_size = 20;
    t->text_colour = {0.5, 0.25, 0.75, 1};
    t->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE; // off, so the frame shows the composition below
    const std::string path = outDir() + "/nested.json";
    std::string err;
    ASSERT_EQ(h->save(path, &err), PF_Err_NONE) << err;
    ASSERT_EQ(h->open(path, &err), PF_Err_NONE) << err;
    host::Comp* first = h->firstComp();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->layers.size(), 3u);
    const host::Layer& text = *first->layers[0];
    EXPECT_EQ(text.object_type, AEGP_ObjectType_TEXT);
    EXPECT_EQ(text.text, "Hi\nthere");
    EXPECT_EQ(text.text_size, 20);
    EXPECT_EQ(text.text_colour, (std::array<double, 4>{0.5, 0.25, 0.75, 1}));
    const host::Layer& shown = *first->layers[1];
    ASSERT_NE(shown.source, nullptr);
    ASSERT_NE(shown.source->comp, nullptr);
    EXPECT_EQ(shown.source->name, "Inner");
    EXPECT_EQ(shown.source->comp->layers.size(), 2u);
    host::Image frame;
    ASSERT_EQ(h->renderFrame(*first, 0.5, frame), PF_Err_NONE);
    expectColour(frame, 32, 16, kRed);
}

// A text layer's picture shows the text keyed for the layer's own time (comp time minus its in
// point); the layer suite gives the same layer time to the plug-ins.
TEST_F(HostRenderSources, ATextLayerDrawsItsKeyedTextAtTheLayersTime) {
    if (host::textFontPath().empty())
        GTEST_SKIP() << "no text font installed";
    comp->bg = {0, 0, 0, 0};
    host::Layer* t = textLayer("H", 12);
    t->text_keys = {{0.0, "H"}, {1.0, "HHH"}}; // wider from layer time 1
    t->in_point = 0.5;
    struct Case {
        double comp_time;
        bool wide;
    } cases[] = {{0.6, false}, {1.4, false}, {1.5, true}, {1.9, true}};
    int narrow_width = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comp_time);
        host::Image frame;
        ASSERT_EQ(h->renderFrame(*comp, c.comp_time, frame), PF_Err_NONE) << h->renderer().lastError();
        const Ink ink = inkOf(frame);
        ASSERT_FALSE(ink.empty());
        if (!c.wide)
            narrow_width = ink.width();
        else
            EXPECT_GT(ink.width(), 2 * narrow_width);
    }
    auto* ls = suite<AEGP_LayerSuite5>(kAEGPLayerSuite, 5);
    const A_Time comp_time{150, 100};
    A_Time layer_time{};
    ASSERT_EQ(ls->AEGP_ConvertCompToLayerTime(reinterpret_cast<AEGP_LayerH>(t), &comp_time, &layer_time), 0);
    EXPECT_EQ(layer_time.value, 100);
    EXPECT_EQ(layer_time.scale, 100u);
    EXPECT_EQ(ls->AEGP_ConvertCompToLayerTime(nullptr, &comp_time, &layer_time), PF_Err_BAD_CALLBACK_PARAM);
}

// Text is drawn with the text font, centred, at its size and in its colour, in every depth.
TEST_F(HostRenderSources, TextLayersDrawTheirTextAtTheirSizeInTheirColour) {
    ASSERT_FALSE(host::textFontPath().empty()) << "scripts/setup.sh installs the text font";
    EXPECT_TRUE(fs::is_regular_file(host::textFontPath())) << host::textFontPath();
    comp->bg = {0, 0, 0, 0};
    const std::array<double, 4> orange{1, 1, 0.5, 0};
    for (int depth : {8, 16, 32}) {
        SCOPED_TRACE(depth);
        textLayer("H", 24, orange);
        host::Image frame;
        ASSERT_EQ(h->renderFrame(*comp, 0, frame, depth), PF_Err_NONE) << h->renderer().lastError();
        const Ink ink = inkOf(frame);
        ASSERT_FALSE(ink.empty());
        // Centred across the comp; about the cap height of the face (0.73 em) high.
        EXPECT_NEAR((ink.x0 + ink.x1 + 1) / 2.0, 32, 1.0);
        EXPECT_NEAR(ink.height(), 0.73 * 24, 2.0);
        EXPECT_GT(ink.y0, 0);
        EXPECT_LT(ink.y1, 31);
        // Inside a stroke the colour is exact and opaque.
        int solid = 0;
        for (int y = ink.y0; y <= ink.y1; ++y)
            for (int x = ink.x0; x <= ink.x1; ++x)
                if (pixel(frame, x, y)[0] == 1.f) {
                    ++solid;
                    expectColour(frame, x, y, {1, 1, 0.5f, 0}, depth == 8 ? 1 / 255.f : 1e-4f);
                }
        EXPECT_GT(solid, 10);
        // The layer frame is the comp's size.
        host::Image alone;
        ASSERT_EQ(h->renderLayerFrame(*comp->layers[0], 0, alone, depth), PF_Err_NONE);
        EXPECT_EQ(alone.width, 64);
        EXPECT_EQ(alone.height, 32);
    }

    // Size, lines, colour and nothing to draw, by the ink they leave.
    struct Case {
        const char* name;
        std::string text;
        double size;
        double alpha;
        int min_height, max_height; // of the ink; 0, 0 = none
    } cases[] = {
        {"half the size", "H", 12, 1, 8, 11},
        {"two lines", "H\nH", 12, 1, 22, 26}, // two caps a line (1.16 em) apart
        {"no text", "", 24, 1, 0, 0},
        {"size 0", "H", 0, 1, 0, 0},
        {"transparent colour", "H", 24, 0, 0, 0},
        {"a byte that is no UTF-8", "\xff", 12, 1, 1, 32}, // drawn as the replacement mark
        {"lines off the layer", std::string(40, '\n') + "H", 12, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textLayer(c.text, c.size, {c.alpha, 1, 1, 1});
        host::Image frame;
        ASSERT_EQ(h->renderFrame(*comp, 0, frame), PF_Err_NONE) << h->renderer().lastError();
        const Ink ink = inkOf(frame);
        if (c.max_height == 0) {
            EXPECT_TRUE(ink.empty());
            continue;
        }
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.height(), c.min_height);
        EXPECT_LE(ink.height(), c.max_height);
    }
    // Two lines leave a gap of rows without ink between them.
    textLayer("H\nH", 12);
    host::Image frame;
    ASSERT_EQ(h->renderFrame(*comp, 0, frame), PF_Err_NONE);
    const Ink ink = inkOf(frame);
    int empty_rows = 0;
    for (int y = ink.y0; y <= ink.y1; ++y) {
        bool any = false;
        for (int x = 0; x < frame.width; ++x)
            any = any || pixel(frame, x, y)[0] > 0;
        empty_rows += any ? 0 : 1;
    }
    EXPECT_GE(empty_rows, 3);
    // A line two million pixels long: the part over the layer is drawn, row for row like a short one.
    textLayer(std::string(100001, 'W'), 20);
    ASSERT_EQ(h->renderFrame(*comp, 0, frame), PF_Err_NONE) << h->renderer().lastError();
    const Ink long_ink = inkOf(frame);
    textLayer("WWWWW", 20);
    ASSERT_EQ(h->renderFrame(*comp, 0, frame), PF_Err_NONE);
    const Ink short_ink = inkOf(frame);
    EXPECT_EQ(long_ink.x0, 0);
    EXPECT_EQ(long_ink.x1, 63);
    EXPECT_EQ(long_ink.y0, short_ink.y0);
    EXPECT_EQ(long_ink.y1, short_ink.y1);
    // A huge size costs only the layer's pixels: the middle of one stroke covers the layer.
    textLayer("I", 100000);
    ASSERT_EQ(h->renderFrame(*comp, 0, frame), PF_Err_NONE) << h->renderer().lastError();
    EXPECT_EQ(h->renderer().memoryInUse(), frame.bytes.size());
    EXPECT_EQ(pixel(frame, 32, 16)[0], 1.f);
}

// What the text renderer cannot take is drawn as the replacement mark, one mark per code point:
// noncharacters and bytes that are not UTF-8, on a line with other text.
TEST_F(HostRenderSources, TextLayersDrawNoncharactersAsTheReplacementMark) {
    ASSERT_FALSE(host::textFontPath().empty()) << "scripts/setup.sh installs the text font";
    const std::string mark = "\xEF\xBF\xBD";
    textLayer("a" + mark + "b", 12);
    host::Image want;
    ASSERT_EQ(h->renderFrame(*comp, 0, want), PF_Err_NONE) << h->renderer().lastError();
    ASSERT_FALSE(inkOf(want).empty());
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"U+FFFF", "\xEF\xBF\xBF"}, {"U+FFFE", "\xEF\xBF\xBE"},      {"U+FDD0", "\xEF\xB7\x90"},
        {"U+FDEF", "\xEF\xB7\xAF"}, {"U+1FFFF", "\xF0\x9F\xBF\xBF"}, {"U+10FFFE", "\xF4\x8F\xBF\xBE"},
        {"a lone byte", "\xC3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        textLayer("a" + c.text + "b", 12);
        host::Image frame;
        ASSERT_EQ(h->renderFrame(*comp, 0, frame), PF_Err_NONE) << h->renderer().lastError();
        EXPECT_TRUE(frame.bytes == want.bytes);
    }
    // Code points next to them are drawn as themselves.
    textLayer("a\xEF\xB7\x8F\xEF\xB7\xB0\x62", 12); // a, U+FDCF, U+FDF0, b
    host::Image frame;
    ASSERT_EQ(h->renderFrame(*comp, 0, frame), PF_Err_NONE) << h->renderer().lastError();
}

// The host's downsample: frames and layers at 1/x by 1/y, placements scaled, effects told the factors;
// the render suite's renders keep their own options' factors.
TEST_F(HostRenderSources, TheDownsampleReachesFramesLayersAndEffects) {
    auto* seen_render = effectVariable<unsigned>("host_test_seen_render_downsample");
    auto* seen_pre = effectVariable<unsigned>("host_test_seen_pre_render_downsample");
    ASSERT_TRUE(seen_render && seen_pre);
    // Factors outside 1..256 are refused and change nothing.
    for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {-2, 2}, {257, 1}, {1, 257}})
        EXPECT_FALSE(h->renderer().setDownsample(x, y)) << x << "," << y;
    EXPECT_EQ(h->renderer().downsample(), (host::Downsample{1, 1}));

    // A 16 x 16 green solid at x 32..47, y 0..15 over the white one, the effect on the white one.
    host::EffectInstance* e = apply();
    host::Layer* green = h->addSolid(*comp, "Green", {1, 0, 1, 0}, 16, 16);
    green->stream(AEGP_LayerStream_POSITION)->value.v = {40, 8, 0, 0};
    struct Case {
        int x, y;
        int width, height;                // of the 64 x 32 frame
        int green_x0, green_x1, green_y1; // the solid's columns and last row
    } cases[] = {
        {1, 1, 64, 32, 32, 47, 15},
        {2, 2, 32, 16, 16, 23, 7},
        {2, 3, 32, 11, 16, 23, 5},
        {3, 1, 22, 32, 11, 16, 15}, // six columns from (40 - 8) / 3 rounded
    };
    const Colour white{1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ASSERT_TRUE(h->renderer().setDownsample(c.x, c.y));
        seen_render[0] = seen_render[1] = seen_pre[0] = seen_pre[1] = 0;
        host::Image frame;
        ASSERT_EQ(h->renderFrame(*comp, 0, frame), PF_Err_NONE) << h->renderer().lastError();
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_EQ(seen_pre[0], unsigned(c.x));
        EXPECT_EQ(seen_pre[1], unsigned(c.y));
        EXPECT_EQ(seen_render[0], unsigned(c.x));
        EXPECT_EQ(seen_render[1], unsigned(c.y));
        expectColour(frame, c.green_x0 - 1, 0, white);
        expectColour(frame, c.green_x0, 0, kGreen);
        expectColour(frame, c.green_x1 - 1, c.green_y1, kGreen);
        if (c.green_y1 + 1 < frame.height)
            expectColour(frame, c.green_x0, c.green_y1 + 1, white);
        // A layer frame at the same factors.
        host::Image alone;
        ASSERT_EQ(h->renderLayerFrame(*green, 0, alone), PF_Err_NONE);
        EXPECT_EQ(alone.width, host::downsampled(16, c.x));
        EXPECT_EQ(alone.height, host::downsampled(16, c.y));
    }

    // Commands outside a render carry the host's factors too.
    auto* seen = effectVariable<unsigned>("host_test_seen_downsample");
    ASSERT_NE(seen, nullptr);
    ASSERT_EQ(h->cmdUpdateParamsUI(*e), PF_Err_NONE);
    EXPECT_EQ(seen[0], 3u);
    EXPECT_EQ(seen[1], 1u);

    // The render suite renders at full resolution for its options, whatever the host's factors.
    ASSERT_TRUE(h->renderer().setDownsample(2, 2));
    auto* ro = suite<AEGP_RenderOptionsSuite4>(kAEGPRenderOptionsSuite, 4);
    auto* rs = suite<AEGP_RenderSuite4>(kAEGPRenderSuite, 4);
    auto* ws = suite<AEGP_WorldSuite3>(kAEGPWorldSuite, 3);
    AEGP_RenderOptionsH opts = nullptr;
    ASSERT_EQ(ro->AEGP_NewFromItem(0, reinterpret_cast<AEGP_ItemH>(comp->item), &opts), 0);
    AEGP_FrameReceiptH receipt = nullptr;
    seen_render[0] = 0;
    ASSERT_EQ(rs->AEGP_RenderAndCheckoutFrame(opts, nullptr, nullptr, &receipt), 0);
    EXPECT_EQ(seen_render[0], 1u);
    AEGP_WorldH world = nullptr;
    rs->AEGP_GetReceiptWorld(receipt, &world);
    A_long w = 0, hgt = 0;
    ws->AEGP_GetSize(world, &w, &hgt);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(hgt, 32);
    rs->AEGP_CheckinFrame(receipt);
    ro->AEGP_Dispose(opts);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

// Footage at a downsample: each pixel the mean of its block, colours weighted by their alpha.
TEST_F(HostRenderSources, DownsampledFootageAveragesItsBlocks) {
    // 4 x 2: red, transparent, green, green; second row the same.
    host::Image picture;
    picture.allocate(4, 2, 8);
    const Colour px[4] = {kRed, kClear, kGreen, kGreen};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            picture.set(x, y, px[x].data());
    const std::string png = outDir() + "/blocks.png";
    ASSERT_TRUE(host::writePng(png, picture, nullptr));
    std::string err;
    host::Layer* foot = h->addFootageLayer(*comp, png, &err);
    ASSERT_NE(foot, nullptr) << err;
    ASSERT_TRUE(h->renderer().setDownsample(2, 2));
    host::Image img;
    ASSERT_EQ(h->renderLayerFrame(*foot, 0, img), PF_Err_NONE);
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 1);
    expectColour(img, 0, 0, {0.5f, 1, 0, 0}, 1 / 255.f); // half covered, red where covered
    expectColour(img, 1, 0, kGreen, 1 / 255.f);
}

// A camera layer made through the comp suite starts where the default camera is: the default
// distance in front of the centre, looking at it, that distance as its Zoom.
TEST_F(HostRenderSources, ANewCameraStartsAtTheDefaultDistance) {
    auto* cs = suite<AEGP_CompSuite14>(kAEGPCompSuite, 14);
    auto* cam = suite<AEGP_CameraSuite2>(kAEGPCameraSuite, 2);
    auto* pfi = suite<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, 1);
    host::EffectInstance* e = apply();
    const AEGP_CompH ch = reinterpret_cast<AEGP_CompH>(comp);
    A_FpLong distance = 0;
    ASSERT_EQ(cam->AEGP_GetDefaultCameraDistanceToImagePlane(ch, &distance), 0);
    EXPECT_NEAR(distance, 32 / std::tan(19.8 * M_PI / 180), 1e-9);
    // The default camera's matrix, before any camera layer.
    A_Time t{0, 100};
    A_Matrix4 fallback{};
    A_FpLong fallback_distance = 0;
    ASSERT_EQ(pfi->AEGP_GetEffectCameraMatrix(host::Host::refOf(*e), &t, &fallback, &fallback_distance,
                                              nullptr, nullptr),
              0);
    const A_FloatPoint middle{32, 16}, aside{10, 6};
    struct Case {
        const char* name;
        const A_FloatPoint* centre;
        double x, y;
    } cases[] = {{"no centre", nullptr, 32, 16},
                 {"the comp's centre", &middle, 32, 16},
                 {"another centre", &aside, 10, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AEGP_LayerH made = nullptr;
        ASSERT_EQ(cs->AEGP_CreateCameraInComp("Camera", ch, c.centre, &made), 0);
        host::Layer* l = reinterpret_cast<host::Layer*>(made);
        const auto& pos = l->stream(AEGP_LayerStream_POSITION)->value.v;
        EXPECT_EQ(pos[0], c.x);
        EXPECT_EQ(pos[1], c.y);
        EXPECT_NEAR(pos[2], -distance, 1e-9);
        const auto& aim = l->stream(AEGP_LayerStream_ANCHORPOINT)->value.v;
        EXPECT_EQ(aim[0], c.x);
        EXPECT_EQ(aim[1], c.y);
        EXPECT_EQ(aim[2], 0);
        EXPECT_NEAR(l->stream(AEGP_LayerStream_ZOOM)->value.v[0], distance, 1e-9);
        // The active camera (the newest) is seen as the default one would be, shifted to its centre.
        A_Matrix4 m{};
        A_FpLong d = 0;
        ASSERT_EQ(pfi->AEGP_GetEffectCameraMatrix(host::Host::refOf(*e), &t, &m, &d, nullptr, nullptr), 0);
        EXPECT_NEAR(d, fallback_distance, 1e-9);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                const double want = r == 3 && k == 0 ? c.x : r == 3 && k == 1 ? c.y : fallback.mat[r][k];
                EXPECT_NEAR(m.mat[r][k], want, 1e-9) << r << "," << k;
            }
    }
}

// An unscaled copy between worlds of one depth gives what converting pixel by pixel gives (16-bit
// channels above white come out as white), between rectangles at different places and across
// rows with padding.
TEST(HostWorldCopy, AnUnscaledCopyKeepsThePixelByPixelValues) {
    constexpr int kWidth = 7, kHeight = 5, kPad = 12;
    struct World {
        std::vector<std::uint8_t> bytes;
        PF_EffectWorld w{};
        explicit World(int depth) {
            const int pixel = depth == 8 ? 4 : depth == 16 ? 8 : 16;
            w.width = kWidth, w.height = kHeight, w.rowbytes = kWidth * pixel + kPad;
            w.world_flags = depth == 16 ? PF_WorldFlag_DEEP : depth == 32 ? PF_WorldFlag_FLOAT : 0;
            bytes.assign(std::size_t(w.rowbytes) * kHeight, 0);
            w.data = bytes.data();
        }
    };
    for (const int depth : {8, 16, 32}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        World src(depth), dst(depth), want(depth);
        for (std::size_t i = 0; i < src.bytes.size(); ++i)
            src.bytes[i] = std::uint8_t(i * 37 + 11); // 16-bit channels above 32768 among them
        if (depth == 32)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const float v[4] = {float(x) / 3.0f, -0.25f * float(y), 2.5f, float(x * y) / 7.0f};
                    host::worldSet(src.w, x, y, v);
                }
        const PF_Rect from{1, 1, 5, 4}, to{2, 0, 6, 3}; // left, top, right, bottom
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                float v[4];
                host::worldGet(src.w, from.left + x, from.top + y, v);
                host::worldSet(want.w, to.left + x, to.top + y, v);
            }
        ASSERT_EQ(host::worldCopy(&src.w, &dst.w, &from, &to, false), PF_Err_NONE);
        EXPECT_EQ(dst.bytes, want.bytes);
    }
}
