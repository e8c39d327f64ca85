// The request the scene builder sends to its build of the main effect, and the answer. The build
// lays out a graph the way the editor does, or writes the stored block of a graph or text value,
// through the main effect's own code.
#pragma once

#include <cstdint>

enum SceneRequestOp : std::int32_t {
    // Adds a node of each class of `classes` (NUL-separated, ended by an empty name), links output 0
    // of node i to input 0 of node i + 1 (or, when `link_count` is not 0, output 0 of node
    // links[k][0] to input 0 of node links[k][1] for each k) and saves the graph into the controls
    // effects.
    kSceneBuildGraph,
    // The stored block of a colour gradient: `points` entries of (position, red, green, blue, alpha).
    kSceneColorGraph,
    // The stored block of a line graph: `points` entries of (x, y).
    kSceneLineGraph,
    // The stored block of a text value (a name filter, a file path): `text`, ended by a zero.
    kSceneText,
};

inline constexpr int kSceneMaxPoints = 16;
inline constexpr int kSceneMaxText = 1024;
inline constexpr int kSceneMaxBlock = 2048;
inline constexpr int kSceneMaxLinks = 16;

struct SceneRequest {
    char signature[12] = "SceneBuild";
    std::int32_t op = kSceneBuildGraph;
    char classes[256] = {};
    std::int32_t link_count = 0;
    std::int32_t links[kSceneMaxLinks][2] = {};
    std::int32_t points = 0;
    float values[kSceneMaxPoints][5] = {};
    char text[kSceneMaxText] = {};
    std::uint64_t uid = 0; // the value's identity in its stored block
    // Answer.
    std::int32_t done = 0;
    std::int32_t error = 0;  // 0, or where it failed (negative)
    std::int32_t nodes = 0;  // kSceneBuildGraph: the graph's node count
    std::int32_t length = 0; // the block's bytes
    unsigned char block[kSceneMaxBlock] = {};
};
