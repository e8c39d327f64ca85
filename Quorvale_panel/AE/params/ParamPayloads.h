#pragma once

// The stored forms of the controls parameters that hold flat data blocks (framework/arb): line
// graphs, colour graphs, texts and file paths, and their checked readers. Shared by the parameter
// data handlers and the sampled parameters of the node records (SimParams.h).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/matrix/GR_PointTemplate.h"

class FilePathInfo;

// Line graph payload: int32 mode, int32 count n, n points (x, y floats); 8 spare bytes when empty.
struct LineGraphValue {
    std::int32_t mode = 0;
    std::vector<GR_PointTemplate<float>> points;
};
// The payload bytes of a line graph (8n + 8, or 16 for no points).
std::vector<unsigned char> LineGraphPayload(const LineGraphValue& graph);
// Reads a line-graph payload of `length` bytes. A count that is negative or whose points do not fit
// (8n + 8 > length) is refused: false, `graph` unchanged.
bool ReadLineGraphPayload(const void* payload, std::size_t length, LineGraphValue* graph);

// One colour-graph entry as stored: position, then red, green, blue, alpha (20 bytes).
struct ColorGraphEntry {
    float position = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};
static_assert(sizeof(ColorGraphEntry) == 20, "a colour-graph entry is 20 bytes");

// Colour-graph payload (tagged form): int32 1, int32 1, int32 magic, int32 mode, int32 count n,
// n entries; 20 spare bytes when empty. The older untagged form is int32 n and n entries (mode 0).
struct ColorGraphValue {
    std::int32_t mode = 0;
    std::vector<ColorGraphEntry> entries;
};
std::vector<unsigned char> ColorGraphPayload(const ColorGraphValue& graph);
// Reads either form from a payload of `length` bytes; returns the position behind the graph
// (20n + 20 further for the tagged form, 20n + 4 for the older one), or null when the entries do not
// fit or the count is negative (`graph` unchanged).
const unsigned char* ReadColorGraphData(ColorGraphValue* graph, const void* payload, std::size_t length);
// Sets the colour of the entry at `position`, or inserts a new entry before the first one with a
// larger position (appends when there is none); returns the entry's index.
int SetColorGraphPoint(ColorGraphValue* graph, float position, float red, float green, float blue,
                       float alpha);

// Sets the entries of `added`, in order, as SetColorGraphPoint does one at a time, in one sort.
void SetColorGraphPoints(std::vector<ColorGraphEntry>* entries, const std::vector<ColorGraphEntry>& added);

// Merges `added` into a graph's `points` with the result of setting them one at a time, in order, by
// the graph point rule: a point whose key equals (==) the new key is updated by `take(point, new)`;
// otherwise the new point goes before the first point with a larger key, or at the end. Sorting
// instead of scanning, it also keeps what that rule does with keys that are not numbers and with
// lists that are not sorted. Returns the key comparisons it made. `points` is unchanged when it throws.
//
// Setting one at a time stops at the first point whose key is not below the new one. Only a point
// whose key is above every earlier key (a step) can be that point, so the steps stay sorted, every new
// key that is a number becomes or updates a step, and every other point (a key that is not a number,
// or one not above an earlier key) keeps riding behind the step it follows.
template <class Point, class Key, class Take>
std::size_t MergeGraphPoints(std::vector<Point>& points, const std::vector<Point>& added, Key key,
                             Take take) {
    struct Step {
        float key;
        Point point;
    };
    struct Rider {
        float step; // the key of the step it rides behind
        Point point;
    };
    std::vector<Point> lead; // riders before the first step
    std::vector<Step> steps;
    std::vector<Rider> riders;
    steps.reserve(points.size() + added.size());
    bool anyStep = false;
    float top = 0.0f;
    auto ride = [&](const Point& p) {
        if (anyStep)
            riders.push_back(Rider{top, p});
        else
            lead.push_back(p);
    };
    for (const Point& p : points) {
        const float k = key(p);
        if (!std::isnan(k) && (!anyStep || k > top)) {
            steps.push_back(Step{k, p});
            top = k;
            anyStep = true;
        } else {
            ride(p);
        }
    }
    for (const Point& p : added) {
        const float k = key(p);
        if (std::isnan(k)) {
            ride(p);
            continue;
        }
        steps.push_back(Step{k, p});
        if (!anyStep || k > top)
            top = k;
        anyStep = true;
    }

    // Equal keys keep their order: the first is the point kept, the later ones update it.
    std::size_t comparisons = 0;
    std::stable_sort(steps.begin(), steps.end(), [&comparisons](const Step& a, const Step& b) {
        ++comparisons;
        return a.key < b.key;
    });
    std::stable_sort(riders.begin(), riders.end(), [&comparisons](const Rider& a, const Rider& b) {
        ++comparisons;
        return a.step < b.step;
    });

    std::vector<Point> merged;
    merged.reserve(points.size() + added.size());
    merged.insert(merged.end(), lead.begin(), lead.end());
    std::size_t r = 0;
    for (std::size_t i = 0; i < steps.size();) {
        Point kept = steps[i].point;
        std::size_t j = i + 1;
        for (; j < steps.size() && !(steps[i].key < steps[j].key); ++j)
            take(kept, steps[j].point);
        merged.push_back(kept);
        for (; r < riders.size() && !(steps[i].key < riders[r].step); ++r)
            merged.push_back(riders[r].point);
        comparisons += j - i + 1;
        i = j;
    }
    points.swap(merged);
    return comparisons;
}

// Reads a text payload: the text up to its NUL, which must lie inside the payload. Length 0 is the
// empty text. False (and `text` unchanged) when there is no NUL in the payload.
bool ReadTextPayload(const void* payload, std::size_t length, std::string* text);

// Map-to payload: int32 count, then the links as (int32 source, int32 target); the value always has
// room for kMapToMaxLinks links (804 bytes), the slots past the count are zero.
inline constexpr std::int32_t kMapToMaxLinks = 100;
struct MapToLink {
    std::int32_t source = 0;
    std::int32_t target = 0;
};
struct MapToGraphValue {
    std::vector<MapToLink> links;
};
// The 804 payload bytes; links past kMapToMaxLinks are left out.
std::vector<unsigned char> MapToGraphPayload(const MapToGraphValue& graph);
// Reads a map-to payload: the count is bounded by kMapToMaxLinks and by the links the payload
// holds (a negative count reads none).
MapToGraphValue ReadMapToGraphPayload(const void* payload, std::size_t length);

// Reads the flat block of a stored value (`size` bytes) as a line graph / colour graph / text. A block
// with payload length 0 (the default value) gives the empty value. False for a damaged block or
// payload; the value is then unchanged.
bool ReadLineGraphBlock(const void* block, std::size_t size, LineGraphValue* graph);
bool ReadColorGraphBlock(const void* block, std::size_t size, ColorGraphValue* graph);
bool ReadTextBlock(const void* block, std::size_t size, std::string* text);
bool ReadMapToGraphBlock(const void* block, std::size_t size, MapToGraphValue* graph);

// Content kind of a file-path block with the two-path payload.
inline constexpr std::int32_t kFilePathBlockKind = 1;
// Content kind 0: the payload is one text, the path as set (the form the example scenes store).
inline constexpr std::int32_t kTextPathBlockKind = 0;
// Reads a file-path block of `size` bytes: with kind 1 the payload is the first path, NUL, the second
// path, NUL, two int32; with kind 0 it is one text, the first path (second path empty, zeros). Every
// reader of file paths (the render's and the presets') takes both. A block of another content kind,
// or with no payload, gives empty paths and zeros. False for a damaged block (bad header, a length
// past the bytes, a path without its NUL, integers cut short); the outputs are then unchanged.
bool ReadFilePathStoredBlock(const void* bytes, std::size_t size, FilePathInfo* filePath,
                             std::int32_t* firstValue, std::int32_t* secondValue);
