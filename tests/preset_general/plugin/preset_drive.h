// The request a preset test sends to its build of the main effect, and the answer.
#pragma once

#include <cstdint>

enum PresetDriveOp : std::int32_t {
    // Adds one node of each class of `classes` (NUL-separated, ended by an empty name) with its box's
    // top-left corner at `at[i]`, puts node i into the UI group of node `group[i]` (-1: none), joins
    // the `links`, saves the graph and describes it.
    kPresetDriveBuild,
    // Describes the editor as it stands (after reloading the graph from the layer).
    kPresetDriveDescribe,
    // The stored block of a line graph (`points` of (x, y)) or a colour graph (`points` of
    // (position, red, green, blue, alpha)) under `uid`.
    kPresetDriveLineGraph,
    kPresetDriveColorGraph,
    // The stored block of a file-path value holding `text`.
    kPresetDriveFilePath,
};

struct PresetDrive {
    static constexpr int kMaxNodes = 16;
    static constexpr int kMaxLinks = 16;
    static constexpr int kMaxPoints = 8;

    char tag[12] = "PresetDrive";
    std::int32_t op = kPresetDriveDescribe;
    std::int32_t done = 0;
    std::int32_t error = 0;

    // ---- In ----
    char classes[512] = {};
    struct Point {
        std::int32_t x = 0, y = 0;
    } at[kMaxNodes];
    std::int32_t group[kMaxNodes];
    struct Link {
        std::int32_t from = 0, output = 0, to = 0, input = 0;
    };
    std::int32_t linkCount = 0;
    Link links[kMaxLinks];
    std::int32_t points = 0;
    float values[kMaxPoints][5] = {};
    std::uint64_t uid = 0;
    char text[1024] = {};

    // ---- Out ----
    // One line per node box in editor order:
    // "<class>|<title>|group=<box index or -1>|at=<left>,<top>|links=<output>:<box>.<input>,...\n"
    char description[8192] = {};
    std::int32_t length = 0;
    unsigned char block[1024] = {};

    PresetDrive() {
        for (std::int32_t& g : group)
            g = -1;
    }
};
