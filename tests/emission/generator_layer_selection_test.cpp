// Light selection by name with repeat weights, as the spline emitter builds it.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "simulation/manipulators/layer_selection.h"

namespace {

// Carries the two light values that the selection cases vary: the name decides whether a light is
// selected, the intensity how much a selected one weighs.
struct NamedLight {
    const char* name;
    double intensity;
};

std::vector<Quorvale_Light> make_lights(const std::vector<NamedLight>& list) {
    std::vector<Quorvale_Light> lights;
    for (const NamedLight& l : list) {
        Quorvale_Light light;
        // strncpy pads a short name with zeros but is never allowed to write the last byte of the
        // field, which keeps the value the light was created with.
        std::strncpy(light.name, l.name, sizeof light.name - 1);
        light.intensity = l.intensity;
        lights.push_back(light);
    }
    return lights;
}

// Expected weights and bits hold one entry per light, in the order of the lights, whether or not
// the light is selected.
struct SelectionCase {
    const char* name;
    std::string filter;
    std::vector<NamedLight> lights;
    std::vector<std::int32_t> weights;
    std::vector<std::uint8_t> bits;
};

TEST(LayerSelection, BitsAndWeightsByNameAndIntensity) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const SelectionCase cases[] = {
        {"weights from the intensity, truncated and limited to 1 .. 3",
         "All",
         {{"a", 0.5}, {"b", 1.0}, {"c", 1.99}, {"d", 2.0}, {"e", 2.99}, {"f", 3.0}, {"g", 250.0}},
         {1, 1, 1, 2, 2, 3, 3},
         {1, 1, 1, 1, 1, 1, 1}},
        {"unusual intensities",
         "",
         {{"a", 0.0}, {"b", -4.0}, {"c", nan}, {"d", inf}, {"e", -inf}, {"f", 1e300}},
         {1, 1, 1, 3, 1, 3},
         {1, 1, 1, 1, 1, 1}},
        {"unselected lights weigh 1",
         "Key",
         {{"Key A", 2.5}, {"Fill", 3.0}, {"Key B", 3.5}},
         {2, 1, 3},
         {1, 0, 1}},
        {"nothing matches: the first light, weight 1",
         "Rim",
         {{"Key A", 2.5}, {"Fill", 3.0}},
         {1, 1},
         {1, 0}},
        {"a name shorter than the filter does not match",
         "Key A1",
         {{"Key B", 1.0}, {"Key A", 2.0}},
         {1, 1},
         {1, 0}},
        {"a filter beginning with All selects every light",
         "All of them",
         {{"Key", 2.0}, {"Fill", 1.0}},
         {2, 1},
         {1, 1}},
        {"a name equal to the filter matches, a shorter prefix of it does not",
         "Em",
         {{"Emitter 1", 1.0}, {"Em", 2.0}, {"E", 3.0}, {"Fill Em", 3.0}},
         {1, 2, 1, 1},
         {1, 1, 0, 0}},
        {"only All selects everything: a shorter text is an ordinary filter",
         "Al",
         {{"Key", 2.0}, {"Alpha", 2.0}},
         {1, 2},
         {0, 1}},
        {"names are compared case by case",
         "all",
         {{"Key", 2.0}, {"all lights", 3.0}, {"All", 2.0}},
         {1, 3, 1},
         {0, 1, 0}},
        {"no lights, no entries", "Key", {}, {}, {}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new selection for each case, because select_layers_by_name appends to what is already
        // there.
        particles::layer_selection selection;
        particles::select_layers_by_name(selection, make_lights(c.lights), c.filter);
        EXPECT_EQ(selection.weights, c.weights);
        EXPECT_EQ(selection.bits, c.bits);
    }
}

TEST(LayerSelection, AppendsToAnExistingSelectionAndFallsBackWithinTheNewEntries) {
    particles::layer_selection selection;
    particles::select_layers_by_name(selection, make_lights({{"Key", 2.0}, {"Fill", 1.0}}), "Fill");
    ASSERT_EQ(selection.bits, (std::vector<std::uint8_t>{0, 1}));
    particles::select_layers_by_name(selection, make_lights({{"Rim", 3.0}, {"Back", 3.0}}), "Key");
    // Only "Fill" matched by name, and its intensity of 1.0 gives 1. "Rim" has intensity 3.0 but
    // is selected as the fallback, so it weighs 1 and not 3.
    EXPECT_EQ(selection.weights, (std::vector<std::int32_t>{1, 1, 1, 1}));
    // The fallback marks the first light of this call, not the first entry of the selection.
    EXPECT_EQ(selection.bits, (std::vector<std::uint8_t>{0, 1, 1, 0}));
}

TEST(LayerSelection, NamesAreReadOnlyUpToTheirField) {
    // A name filling its whole field without a terminating zero.
    std::vector<Quorvale_Light> lights(1);
    // With every byte set to 'K', a read that looked for a terminating zero would run on past the
    // name field.
    std::memset(lights[0].name, 'K', sizeof lights[0].name);
    lights[0].intensity = 2.0;
    particles::layer_selection selection;
    particles::select_layers_by_name(selection, lights, std::string(sizeof lights[0].name, 'K'));
    EXPECT_EQ(selection.bits, std::vector<std::uint8_t>{1});
    EXPECT_EQ(selection.weights, std::vector<std::int32_t>{2});
    particles::layer_selection longer;
    // The filter is one character longer than the field. The bit would be 1 for a match and for
    // the fallback alike, so the weight decides: a match at intensity 2.0 would weigh 2.
    particles::select_layers_by_name(longer, lights, std::string(sizeof lights[0].name + 1, 'K'));
    // Not matched: the first light as fallback, weight 1.
    EXPECT_EQ(longer.weights, std::vector<std::int32_t>{1});
}
} // namespace
