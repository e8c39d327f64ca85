// Project files with numbers out of range and members of the wrong shape: each is refused with one
// line naming its place in the file. Keys come back sorted and one per time.
#include "host_fixture.h"

#include "host/src/json.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using host::Json;

namespace {

// Creates the directory on each call, so callers can write at once; a directory that already
// exists is no error.
std::string outDir() {
    std::string d = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-project-input";
    fs::create_directories(d);
    return d;
}

Json readJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return Json::parse(s.str());
}

// The temporary stream is destroyed at the end of its statement, which flushes and closes the
// file. The returned path can therefore be opened right away.
std::string writeJson(const std::string& name, const Json& j) {
    std::string path = outDir() + "/" + name + ".json";
    std::ofstream(path) << j.dump(2);
    return path;
}

// Places in a saved project: compositions[0], its layers (bottom first), the first effect and mask
// of layers[0], and the effect's first parameter.
Json& comp0(Json& r) {
    // These accessors return references into the tree they are given, so an assignment through
    // them changes r itself. They index without a check and expect the layout that saveBase
    // writes.
    return r["compositions"].items()[0];
}
Json& layerAt(Json& r, size_t i) {
    // With saveBase's project, i is 0 for the solid, 1 for the camera, 2 for the light, 3 for the
    // layer showing the second composition and 4 for the text layer.
    return comp0(r)["layers"].items()[i];
}
Json& effect0(Json& r) {
    return layerAt(r, 0)["effects"].items()[0];
}
Json& param0(Json& r) {
    // This is the entry for P_AMOUNT, the parameter that saveBase gives two keys.
    return effect0(r)["params"].items()[0];
}
Json& mask0(Json& r) {
    return layerAt(r, 0)["masks"].items()[0];
}

// Lets a case write a JSON list in one expression. The elements of an initializer list are const,
// so they are copied into the array.
Json list(std::initializer_list<Json> items) {
    Json a = Json::array();
    for (auto& i : items)
        a.push(i);
    return a;
}

// Builds one keyframe in the shape the project file uses: a time in seconds and a list of numbers
// as its value.
Json key(double time, Json value) {
    Json k = Json::object();
    k["time"] = time;
    k["value"] = std::move(value);
    return k;
}

} // namespace

// Adds one saved project that has at least one of everything the cases alter. The tests read that
// file back as JSON, change a copy, write it under another name and open the result.
class HostProjectInput : public HostFixture {
protected:
    // The fixture's solid with the test effect (a keyed parameter) and a mask, a camera, a light, a
    // layer showing a second composition and a text layer above it, saved.
    std::string saveBase() {
        // The order of the calls below is part of the contract with the cases: layers are saved
        // bottom first, so the order in which they are added decides the layers[i] in the expected
        // messages. A layer added in between would shift those numbers.
        host::EffectInstance* e = apply();
        host::Value v;
        // Values at two different times make this a keyed parameter, so its saved entry has a
        // keyframes list for the cases to break.
        v.v[0] = 10;
        EXPECT_EQ(h->setParam(*e, P_AMOUNT, v, 0.0), PF_Err_NONE);
        v.v[0] = 20;
        EXPECT_EQ(h->setParam(*e, P_AMOUNT, v, 1.0), PF_Err_NONE);
        host::Mask* m = h->addMask(*layer);
        // One vertex is enough to give the mask vertex case a vertices[0][0] to overwrite.
        m->outline.vertices.push_back({1, 2, 0, 0, 0, 0});
        h->addLayer(*comp, AEGP_ObjectType_CAMERA, "Camera");
        h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Light");
        // The second composition is number 1 in the file. The first shows it through a layer,
        // which the self-containment cases need.
        host::Item* second = h->newComp("Second", 8, 8, 25, 1);
        h->addSolid(*second->comp, "Solid", {1, 1, 1, 1}, 8, 8);
        EXPECT_NE(h->addCompLayer(*comp, *second), nullptr);
        h->addLayer(*comp, AEGP_ObjectType_TEXT, "Text")->text = "Text";
        std::string path = outDir() + "/base.json";
        std::string err;
        EXPECT_EQ(h->save(path, &err), PF_Err_NONE) << err;
        return path;
    }
};

// Each case makes one change to a good project and expects open to fail with a message that starts
// with the path of the changed member. The value comes next, and the allowed range where there is
// one.
TEST_F(HostProjectInput, NumbersOutOfRangeAndWrongShapesAreNamedByTheirPlace) {
    const Json base = readJson(saveBase());
    // The name doubles as the file name and the trace label, so it has to be unique in the table.
    // The change works on a fresh copy of the base project.
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string expect; // the error after "<file>: "
    } cases[] = {
        // Numbers beyond their type, before they are converted.
        {"duration", [](Json& r) { comp0(r)["duration"] = 1e300; },
         "compositions[0].duration: 1e+300 is out of range"},
        {"fps", [](Json& r) { comp0(r)["fps"] = 0; },
         "compositions[0].fps: 0 is out of range (0.01 to 1000)"},
        {"width", [](Json& r) { comp0(r)["width"] = 1e10; },
         "compositions[0].width: 10000000000 is out of range (1 to 30000)"},
        {"bit_depth", [](Json& r) { r["bit_depth"] = 1e10; }, "bit_depth: 10000000000 is out of range"},
        {"layer id", [](Json& r) { layerAt(r, 0)["id"] = 2147483647; },
         "compositions[0].layers[0].id: 2147483647 is out of range (1 to 1073741823)"},
        {"mask id", [](Json& r) { mask0(r)["id"] = 2147483647; },
         "compositions[0].layers[0].masks[0].id: 2147483647 is out of range"},
        {"solid size", [](Json& r) { layerAt(r, 0)["height"] = 1e10; },
         "compositions[0].layers[0].height: 10000000000 is out of range"},
        {"layer flags", [](Json& r) { layerAt(r, 0)["flags"] = 1e10; },
         "compositions[0].layers[0].flags: 10000000000 is out of range"},
        {"effect dynamic flags", [](Json& r) { effect0(r)["dynamic_flags"] = 1e10; },
         "compositions[0].layers[0].effects[0].dynamic_flags: 10000000000 is out of range"},
        {"parameter dynamic flags", [](Json& r) { param0(r)["dynamic_flags"] = -1e10; },
         "compositions[0].layers[0].effects[0].params[0].dynamic_flags: -10000000000 is out of range"},
        {"parameter index", [](Json& r) { param0(r)["index"] = 1e10; },
         "compositions[0].layers[0].effects[0].params[0].index: 10000000000 is out of range (1 to 7)"},
        {"fractional index", [](Json& r) { param0(r)["index"] = 1.5; },
         "compositions[0].layers[0].effects[0].params[0].index: 1.5 is not a whole number"},
        {"key time", [](Json& r) { param0(r)["keyframes"].items()[0]["time"] = 1e300; },
         "compositions[0].layers[0].effects[0].params[0].keyframes[0].time: 1e+300 is out of range"},
        {"parameter value", [](Json& r) { param0(r)["value"] = list({1e300}); },
         "compositions[0].layers[0].effects[0].params[0].value[0]: 1e+300 is out of range"},
        {"pixel aspect", [](Json& r) { comp0(r)["pixel_aspect"] = 1e300; },
         "compositions[0].pixel_aspect: 1e+300 is out of range"},
        {"in point", [](Json& r) { layerAt(r, 0)["in_point"] = -1e300; },
         "compositions[0].layers[0].in_point: -1e+300 is out of range"},
        {"current time", [](Json& r) { comp0(r)["current_time"] = 1e300; },
         "compositions[0].current_time: 1e+300 is out of range"},
        {"colour",
         [](Json& r) {
             layerAt(r, 0)["color"] = list({1e300, 0, 0});
         },
         "compositions[0].layers[0].color[0]: 1e+300 is out of range (0 to 1)"},
        {"background",
         [](Json& r) {
             // The message must name the element and not just the list: the first two zeros are
             // fine, so the fault is at [2].
             comp0(r)["background"] = list({0, 0, 2});
         },
         "compositions[0].background[2]: 2 is out of range (0 to 1)"},
        {"work area",
         [](Json& r) {
             // Starts with a good 0, so the reader has to get past element 0 and report element 1.
             comp0(r)["work_area"] = list({0, 1e300});
         },
         "compositions[0].work_area[1]: 1e+300 is out of range"},
        {"mask vertex", [](Json& r) { mask0(r)["vertices"].items()[0].items()[0] = 1e300; },
         "compositions[0].layers[0].masks[0].vertices[0][0]: 1e+300 is out of range"},
        {"stream number", [](Json& r) { layerAt(r, 0)["streams"]["99999999999999999999"] = Json::object(); },
         "compositions[0].layers[0].streams.\"99999999999999999999\": unknown stream"},
        {"version", [](Json& r) { r["version"] = 2; }, "version: newer than this host reads (1)"},
        // Members of the wrong type.
        {"compositions", [](Json& r) { r["compositions"] = Json::object(); },
         "compositions: expected a list"},
        {"layer", [](Json& r) { comp0(r)["layers"].items()[0] = 7; },
         "compositions[0].layers[0]: expected an object"},
        {"effects", [](Json& r) { layerAt(r, 0)["effects"] = 5; },
         "compositions[0].layers[0].effects: expected a list"},
        {"params", [](Json& r) { effect0(r)["params"] = "x"; },
         "compositions[0].layers[0].effects[0].params: expected a list"},
        {"keyframes", [](Json& r) { param0(r)["keyframes"] = 3; },
         "compositions[0].layers[0].effects[0].params[0].keyframes: expected a list"},
        {"name", [](Json& r) { comp0(r)["name"] = 5; }, "compositions[0].name: expected a text"},
        {"active", [](Json& r) { effect0(r)["active"] = "yes"; },
         "compositions[0].layers[0].effects[0].active: expected true or false"},
        {"mask open", [](Json& r) { mask0(r)["open"] = 1; },
         "compositions[0].layers[0].masks[0].open: expected true or false"},
        {"streams", [](Json& r) { layerAt(r, 0)["streams"] = Json::array(); },
         "compositions[0].layers[0].streams: expected an object"},
        {"stream value", [](Json& r) { layerAt(r, 0)["streams"]["1"]["value"] = "x"; },
         "compositions[0].layers[0].streams.\"1\".value: expected a list"},
        {"no match name", [](Json& r) { effect0(r) = Json::object(); },
         "compositions[0].layers[0].effects[0]: no match_name"},
        // Cameras and lights carry no effects.
        {"camera effects", [](Json& r) { layerAt(r, 1)["effects"] = list({effect0(r)}); },
         "compositions[0].layers[1].effects: a camera carries no effects"},
        {"light effects", [](Json& r) { layerAt(r, 2)["effects"] = list({effect0(r)}); },
         "compositions[0].layers[2].effects: a light carries no effects"},
        // Light and camera types are names from their lists.
        {"light type", [](Json& r) { layerAt(r, 2)["light_type"] = "laser"; },
         "compositions[0].layers[2].light_type: unknown light type \"laser\" (parallel, spot, point or "
         "ambient)"},
        {"light type number", [](Json& r) { layerAt(r, 2)["light_type"] = 1; },
         "compositions[0].layers[2].light_type: expected a text"},
        {"camera type", [](Json& r) { layerAt(r, 1)["camera_type"] = "fisheye"; },
         "compositions[0].layers[1].camera_type: unknown camera type \"fisheye\" (perspective or "
         "orthographic)"},
        // Text colours, and the composition a layer shows: in the list and never inside itself.
        {"text colour",
         [](Json& r) {
             layerAt(r, 4)["text_color"] = list({0, 2, 0});
         },
         "compositions[0].layers[4].text_color[1]: 2 is out of range (0 to 1)"},
        {"text colour shape", [](Json& r) { layerAt(r, 4)["text_color"] = "red"; },
         "compositions[0].layers[4].text_color: expected a list"},
        {"composition past the list", [](Json& r) { layerAt(r, 3)["composition"] = 2; },
         "compositions[0].layers[3].composition: 2 is out of range (0 to 1)"},
        {"composition not whole", [](Json& r) { layerAt(r, 3)["composition"] = 0.5; },
         "compositions[0].layers[3].composition: 0.5 is not a whole number"},
        {"no composition",
         [](Json& r) {
             // Replaces the whole layer with an empty object and then adds just the type, so that
             // nothing but the missing "composition" is left to complain about.
             layerAt(r, 3) = Json::object();
             layerAt(r, 3)["type"] = "comp";
         },
         "compositions[0].layers[3]: no \"composition\""},
        {"composition inside itself", [](Json& r) { layerAt(r, 3)["composition"] = 0; },
         "compositions[0].layers[3].composition: composition 0 would contain itself"},
        {"compositions inside each other",
         [](Json& r) {
             // The second composition already has its solid as layer 0, so the pushed layer
             // becomes layers[1]. Composition 0 shows composition 1 through its layer 3, and this
             // layer shows composition 0 again, which closes the loop 0 -> 1 -> 0. The message
             // names the layer that closes it.
             Json back = Json::object();
             back["type"] = "comp";
             back["composition"] = 0;
             r["compositions"].items()[1]["layers"].push(std::move(back));
         },
         "compositions[1].layers[1].composition: composition 1 would contain itself"},
    };
    std::string err;
    // The control case: the base must open after going through the JSON reader and writer
    // untouched. Otherwise the refusals below could come from the base and not from the changes.
    ASSERT_EQ(h->open(writeJson("unchanged", base), &err), PF_Err_NONE) << err;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy for each case keeps one change from leaking into the next.
        Json changed = base;
        c.change(changed);
        const std::string path = writeJson(c.name, changed);
        // The string is shared by all the cases, so it is emptied to keep an old message from
        // satisfying the next check.
        err.clear();
        EXPECT_EQ(h->open(path, &err), PF_Err_BAD_CALLBACK_PARAM);
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a prefix test. Text after the expected part is allowed.
        EXPECT_EQ(err.rfind(path + ": " + c.expect, 0), 0u) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
    h->exit();
    // After exit no host memory may be left, which includes whatever the refused projects had
    // allocated before their error was found.
    EXPECT_EQ(h->memory().liveCount(), 0u);
}

// A damaged file can hold a value of a megabyte. The message must stay readable: it quotes the
// beginning, gives the full size in bytes and remains on one line.
TEST_F(HostProjectInput, ErrorsQuoteAtMostTheFirst200CharactersOfAValue) {
    const Json base = readJson(saveBase());
    // 1 << 20 is 1048576, the byte count in the expected messages.
    const std::string huge(1 << 20, 'x');
    // The "cut" case puts a two-byte character across the limit: 199 letters, then bytes 200 and
    // 201, then one more letter, 202 bytes in all. Keeping 200 bytes would leave half a character,
    // so the quote stops after 199.
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string expect;
    } cases[] = {
        {"match name", [&](Json& r) { effect0(r)["match_name"] = huge; },
         "compositions[0].layers[0].effects[0].match_name: unknown effect \"" + huge.substr(0, 200) +
             "\"... (1048576 bytes)"},
        {"layer type", [&](Json& r) { layerAt(r, 0)["type"] = huge; },
         "compositions[0].layers[0].type: unknown layer type \"" + huge.substr(0, 200) +
             "\"... (1048576 bytes)"},
        {"stream name", [&](Json& r) { layerAt(r, 0)["streams"][huge] = Json::object(); },
         "compositions[0].layers[0].streams.\"" + huge.substr(0, 200) +
             "\"... (1048576 bytes): unknown stream"},
        {"footage path",
         [&](Json& r) {
             layerAt(r, 0)["type"] = "footage";
             // The slash takes one of the 200 quoted characters, which leaves 199 of the x's. The
             // size is 1 + 1048576 + 4 = 1048581 bytes. What follows the size is the reason for
             // the failure, and it is left open here.
             layerAt(r, 0)["path"] = "/" + huge + ".png";
         },
         "compositions[0].layers[0].path: \"/" + huge.substr(0, 199) + "\"... (1048581 bytes): "},
        // Control characters would break the line; a cut never splits a character.
        {"format", [](Json& r) { r["format"] = "one\ntwo"; },
         "format: \"one\\u000atwo\" is not a project file format"},
        {"cut", [](Json& r) { r["format"] = std::string(199, 'a') + "\xc3\xa9" + "b"; },
         "format: \"" + std::string(199, 'a') + "\"... (202 bytes) is not a project file format"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json changed = base;
        c.change(changed);
        const std::string path = writeJson(std::string("quote-") + c.name, changed);
        std::string err;
        EXPECT_EQ(h->open(path, &err), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(err.rfind(path + ": " + c.expect, 0), 0u) << err.substr(0, 1000);
        // Allows 100 characters beyond the expected start, so a message that repeated the long
        // value further on would fail. The failure output is cut to 1000 characters for the same
        // reason.
        EXPECT_LT(err.size(), path.size() + c.expect.size() + 100) << err.substr(0, 1000);
    }
}

TEST_F(HostProjectInput, KeysAreSortedAndOnePerTimeTheLaterInTheFileKept) {
    Json r = readJson(saveBase());
    // Out of order and with time 1 given twice, as 10 and then 11. Sorted with the later entry
    // kept, this becomes 0, 11, 20 at times 0, 1, 2.
    param0(r)["keyframes"] =
        list({key(2, list({20})), key(1, list({10})), key(0, list({0})), key(1, list({11}))});
    // Stream "1" is the layer's position. The times 1 and 1 + 1e-12 differ as doubles but count as
    // one time, so the 7 that comes later in the file replaces the 5.
    layerAt(r, 0)["streams"]["1"]["keyframes"] =
        list({key(1, list({5, 5})), key(0, list({0, 0})), key(1 + 1e-12, list({7, 7}))});
    std::string err;
    ASSERT_EQ(h->open(writeJson("keys", r), &err), PF_Err_NONE) << err;
    // The file lists layers bottom first and the composition holds them top first, so layers[0] of
    // the file is the last one here.
    host::Layer& solid = *h->firstComp()->layers.back();
    ASSERT_EQ(solid.effects.size(), 1u);
    struct Expect {
        double time;
        double value;
    };
    // A failed ASSERT inside a lambda leaves just the lambda, so the second stream is still
    // checked when the first has the wrong number of keys. It does keep the loop from reading past
    // the end of s.keys.
    auto check = [](const host::Stream& s, std::vector<Expect> expect) {
        ASSERT_EQ(s.keys.size(), expect.size());
        for (size_t i = 0; i < expect.size(); ++i) {
            EXPECT_NEAR(s.keys[i].time, expect[i].time, 1e-9) << i;
            EXPECT_EQ(s.keys[i].value.v[0], expect[i].value) << i;
        }
    };
    check(solid.effects[0]->streams[P_AMOUNT], {{0, 0}, {1, 11}, {2, 20}});
    check(*solid.stream(AEGP_LayerStream_POSITION), {{0, 0}, {1, 7}});
}

// Light and camera types come back from the file; a light named without a type is a point light, as
// every light was before the file named types.
TEST_F(HostProjectInput, LightAndCameraTypesSurviveSaveAndOpen) {
    struct Case {
        AEGP_LightType light;
        AEGP_CameraType camera;
    };
    // Covers the four light types and both camera types. The light type differs from one row to
    // the next, so a value left over from the round before can't pass.
    const Case cases[] = {{AEGP_LightType_SPOT, AEGP_CameraType_ORTHOGRAPHIC},
                          {AEGP_LightType_PARALLEL, AEGP_CameraType_PERSPECTIVE},
                          {AEGP_LightType_AMBIENT, AEGP_CameraType_PERSPECTIVE},
                          {AEGP_LightType_POINT, AEGP_CameraType_ORTHOGRAPHIC}};
    host::Layer* camera = h->addLayer(*comp, AEGP_ObjectType_CAMERA, "Camera");
    host::Layer* light = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Key");
    // Opening a project replaces its layers, so the pointers don't last beyond a round. The ids
    // are saved with the layers and are used to find them again.
    const A_long camera_id = camera->id, light_id = light->id;
    const std::string path = outDir() + "/types.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.light) + "/" + std::to_string(c.camera));
        light->light_type = c.light;
        camera->camera_type = c.camera;
        std::string err;
        ASSERT_EQ(h->save(path, &err), PF_Err_NONE) << err;
        ASSERT_EQ(h->open(path, &err), PF_Err_NONE) << err;
        // The fixture's own pointer has to follow the newly opened project too.
        comp = h->firstComp();
        ASSERT_NE(comp, nullptr);
        // Set to null so that a layer lost on the way is noticed below and not hidden by an old
        // pointer.
        camera = light = nullptr;
        for (auto& l : comp->layers) {
            if (l->id == camera_id)
                camera = l.get();
            if (l->id == light_id)
                light = l.get();
        }
        // Stops the test here, because the next round writes through both pointers.
        ASSERT_TRUE(camera != nullptr && light != nullptr);
        EXPECT_EQ(light->light_type, c.light);
        EXPECT_EQ(camera->camera_type, c.camera);
    }
    Json r = readJson(path);
    for (Json& l : comp0(r)["layers"].items())
        if (l["type"].string() == "light") {
            // Rebuilds the light member by member without "light_type", which gives the shape of a
            // file that does not name the type. The loop variable is a reference, so the
            // assignment puts the new object into r.
            Json untyped = Json::object();
            for (const auto& [name, value] : l.members())
                if (name != "light_type")
                    untyped[name] = value;
            l = std::move(untyped);
        }
    std::string err;
    ASSERT_EQ(h->open(writeJson("untyped-light", r), &err), PF_Err_NONE) << err;
    // Without this flag the loop would pass silently if the file came back without a light.
    bool found = false;
    for (auto& l : h->firstComp()->layers)
        if (l->object_type == AEGP_ObjectType_LIGHT) {
            found = true;
            EXPECT_EQ(l->light_type, AEGP_LightType_POINT);
        }
    EXPECT_TRUE(found);
}

// Text that is no JSON a strict reader takes is refused with its place, in one printable line; text
// an older save may hold that is no UTF-8 opens as U+FFFD with a warning and is saved as valid UTF-8.
TEST_F(HostProjectInput, TextThatIsNoStrictJsonIsRefusedOrRepairedOnce) {
    // The cases need text that a JSON writer would not produce, so they work on the raw characters
    // of the saved file. Binary mode keeps the bytes as they are.
    const std::string base = [&] {
        std::ifstream in(saveBase(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    // Replaces the first occurrence of from in a copy of the base. A pattern that is not there
    // fails the test, since the case would otherwise open an unchanged file.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = base;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    auto write = [&](const std::string& name, const std::string& text) {
        const std::string path = outDir() + "/" + name + ".json";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    // Lines count from 1: one plus the newlines before the first occurrence of the mark. The mark
    // has to occur in the text.
    auto lineOf = [&](const std::string& text, const std::string& mark) {
        return "line " + std::to_string(1 + std::count(text.begin(), text.begin() + text.find(mark), '\n'));
    };
    using namespace std::string_literals;
    // An empty mark means that the line number is not checked, as in the UTF-16 case.
    struct Case {
        const char* name;
        std::string text;
        std::string expect; // the message's start, after the path
        std::string mark;   // its line is named
    };
    // The s suffix keeps the zero byte and gives a string of length 1. As a plain literal it would
    // end at the zero and be empty.
    const std::string nul = "\0"s;
    // In the "utf16" text a zero byte stands before each character, as in big-endian UTF-16. The
    // raw newline and tab are marked by the text just before them, because the error belongs to
    // the line on which the character stands.
    const Case cases[] = {
        {"nul_for_a_value", with("\"fps\": 25", "\"fps\": " + nul + "25"), "unexpected character U+0000",
         nul},
        {"nul_for_a_key", with("\"fps\": 25", nul + "\"fps\": 25"), "expected '\"', found U+0000", nul},
        {"utf16", "\0{\0\"\0"s, "unexpected character U+0000 (the text looks like UTF-16", ""},
        {"raw_newline", with("\"text\": \"Text\"", "\"text\": \"Te\nxt\""),
         "control character U+000A in a string", "\"text\": \"Te"},
        {"raw_tab", with("\"text\": \"Text\"", "\"text\": \"Te\txt\""),
         "control character U+0009 in a string", "\"text\": \"Te"},
        {"leading_zero", with("\"fps\": 25", "\"fps\": 025"), "bad number: a leading zero", "\"fps\": 025"},
        {"bare_point", with("\"fps\": 25", "\"fps\": 25."), "bad number: no digits after the decimal point",
         "\"fps\": 25."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.text);
        std::string err;
        EXPECT_EQ(h->open(path, &err), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(err.rfind(path + ": " + c.expect, 0), 0u) << err;
        if (!c.mark.empty()) {
            // The line is checked exactly; of the column it is just required that one is named.
            EXPECT_NE(err.find(" at " + lineOf(c.text, c.mark) + ", column "), std::string::npos) << err;
        }
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
        // The zero byte from the input must appear in its printable form U+0000 and never raw.
        EXPECT_EQ(err.find('\0'), std::string::npos);
    }

    // A Latin-1 byte in a layer's text: read as U+FFFD once, with a warning naming the place.
    const std::string latin1 = with("\"text\": \"Text\"", "\"text\": \"T\xE9xt\"");
    const std::string path = write("latin1", latin1);
    std::string err;
    // The open succeeds, so the warning is not returned in err; it goes to stderr, which has to be
    // captured around the call.
    testing::internal::CaptureStderr();
    ASSERT_EQ(h->open(path, &err), PF_Err_NONE) << err;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("quorvale: warning: " + path + ": " + lineOf(latin1, "T\xE9xt") + ", column "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("text that is not UTF-8 read as U+FFFD"), std::string::npos) << said;
    // Saved under a new name, so that the repaired copy can be opened by itself.
    const std::string saved = outDir() + "/latin1-saved.json";
    ASSERT_EQ(h->save(saved, &err), PF_Err_NONE) << err;
    std::ifstream in(saved, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // EF BF BD is U+FFFD in UTF-8. One bad byte became one replacement character, and the letters
    // around it are unchanged.
    EXPECT_NE(s.str().find("\"text\": \"T\xEF\xBF\xBDxt\""), std::string::npos);
    testing::internal::CaptureStderr();
    ASSERT_EQ(h->open(saved, &err), PF_Err_NONE) << err;
    // No output means that the saved text is valid now and the repair does not happen a second
    // time.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    h->exit();
    EXPECT_EQ(h->memory().liveCount(), 0u);
}
