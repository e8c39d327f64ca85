#pragma once

// Sampled parameters: the members of the node simulation records that read one value made of one or
// more controls parameters. A value whose parameters are not animated is the parameters' stored
// value (no host call); otherwise the parameters are read for the time from their tracks, which the
// frame made before stepping: a read writes nothing into the parameters, and calls the host only for
// a live track (an animated parameter the frame does not cache) or an exact read. A parameter without
// a track (never sampled: outside a frame) is read again into its storage. Texts, file paths and
// graphs keep derived data (a string, a 1001-entry table) and rebuild it only when the value gets a
// new unique number. The parameters are not owned; the records bind them through their value slots.

#include <cstdint>
#include <string>
#include <vector>

#include "Quorvale_render/types/vec.h"
#include "framework/math/GR_ARGB.h"
#include "framework/matrix/GR_PointTemplate.h"

class ExternalParam;
struct ColorGraphValue;

// Entries of a graph table: phase 0 … 1 in steps of 1/1000.
inline constexpr int kSimGraphTableSize = 1001;

// Whether the parameter's value varies with time (a parameter not yet sampled counts as animated).
bool SimParamAnimated(const ExternalParam* param);
// Whether reads of the parameter at every one of `times` write nothing and call no host, so that
// several threads may make them side by side: true without a parameter, for an inert or a constant
// one, and for one read from a sampled track; a live track is first read ahead at the times, here on
// the calling thread (see ExternalParam::SampleTrackAhead), and counts when it then holds them all.
// False for an animated parameter without a track (outside a frame: its reads write its storage).
bool SimParamReadsWithoutHost(ExternalParam* param, const std::vector<float>& times);
// The table index of a phase: trunc(phase × 1000), with the phase clamped to 0 … 1 first (NaN gives 0).
int SimGraphTableIndex(float phase);

// Plain parameters at a time: the track's value when animated, else the stored value; 0 (false, the
// origin) without a parameter.
float SimParamNumberAt(ExternalParam* param, float time);
std::int32_t SimParamPopupAt(ExternalParam* param, float time);
bool SimParamCheckboxAt(ExternalParam* param, float time);
render::vec2 SimParamPointAt(ExternalParam* param, float time);
std::int32_t SimParamLayerAt(ExternalParam* param, float time);

// A position from a 2D point parameter (x, y) and a float parameter (z).
class SimParamPos3D {
public:
    render::vec3 GetValueAtTime(float time) const;
    // As GetValueAtTime, blending the samples either side of the time.
    render::vec3 GetInterValueAtTime(float time) const;
    // Always reads both parameters from the host (exact read), animated or not.
    render::vec3 GetExactValueAtTime(float time) const;
    // Clears both parameters' caches and caches them again over [start, end].
    void ReCacheValues(float start, float end, float samplesPerSecond);
    // The first step of the cached samples at which the position changes; (0, 0, 0) when none.
    render::vec3 GetFirstChangeValue() const;

    ExternalParam* point = nullptr;
    ExternalParam* depth = nullptr;
};

// A position from one 3D point parameter.
class SimParamPos3DJoined {
public:
    render::vec3 GetValueAtTime(float time) const;

    ExternalParam* param = nullptr;
};

// A triple from three float parameters; when any is animated, all three are read again.
class SimParamGen3D {
public:
    render::vec3 GetValueAtTime(float time) const;

    ExternalParam* x = nullptr;
    ExternalParam* y = nullptr;
    ExternalParam* z = nullptr;
};

// A colour parameter (stored R, G, B, A) as A, R, G, B.
class SimParamARGB {
public:
    GR_ARGB GetValueAtTime(float time) const;

    ExternalParam* param = nullptr;
};

// An arbitrary-data parameter: its stored block (header and payload), or null when it holds none.
// Read at time 0 when animated; the time is not used. A block read from the host stays valid until
// the next such read on the thread.
class SimParamArb {
public:
    const std::uint8_t* GetValueAtTime(float time) const;

    ExternalParam* param = nullptr;
};

// A 4 × 4 double matrix parameter (a layer's matrix).
class SimParamMatrix {
public:
    // The matrix (16 doubles) at the time, or null without a parameter. A matrix read from the host
    // stays valid until the next such read on the thread.
    const double* GetValueAtTime(float time) const;
    const double* GetExactValueAtTime(float time) const;
    void ReCacheValues(float start, float end, float samplesPerSecond);

    ExternalParam* param = nullptr;
};

// The position a host matrix (16 doubles, row vectors, translation in the last row) moves the origin
// to: the translation over the homogeneous weight, a weight of 0 read as 1.
inline render::vec3 SimMatrixPosition(const double* m) {
    const double w = m[15] != 0.0 ? m[15] : 1.0;
    return {static_cast<float>(m[12] / w), static_cast<float>(m[13] / w), static_cast<float>(m[14] / w)};
}

// A text parameter. The time is not used (animated: read at time 0).
class SimParamTextBox {
public:
    std::string GetTextValue(float time);

    ExternalParam* param = nullptr;
    std::uint64_t uid = 0;
    std::string text;
    std::uint8_t valid = 0;
};

// A file-path parameter (the block of FilePathDataHandler). The time is not used.
class SimParamFilePath {
public:
    // The path resolved against the project file; the stored path when that gives nothing.
    std::string GetFilePath(float time);
    // The stored path as set, always read again and never resolved.
    std::string GetAbsoluteFilePath(float time);

    ExternalParam* param = nullptr;
    std::uint64_t uid = 0;
    std::string path;
    std::uint8_t valid = 0;
};

// A line graph sampled into 1001 entries. Modes: 0 and 2 linear, 1 smooth, 3 step.
class SimParamLineGraph {
public:
    // table[trunc(phase × 1000)] (phase clamped to 0 … 1), the table rebuilt when the value has a new
    // unique number. A value that cannot be read keeps the table it had (a zero table at first).
    float GetValueAtPhase(float phase);
    // Fills the table from a graph and sets the varying byte.
    void BuildTable(std::int32_t mode, const std::vector<GR_PointTemplate<float>>& points);

    ExternalParam* param = nullptr;
    std::uint8_t varying = 1; // the graph's values are not all equal
    std::uint64_t uid = 0;
    std::vector<float> table;
    std::uint8_t valid = 0;
};

// A colour graph sampled into 1001 entries. Mode 3 is stepped, every other mode linear.
class SimParamColorGraph {
public:
    GR_ARGB GetValueAtPhase(float phase);
    // Fills the table from a graph (entries sorted by position).
    void BuildTable(const ColorGraphValue& graph);

    ExternalParam* param = nullptr;
    std::uint8_t varying = 1; // a colour graph always counts as varying
    std::uint64_t uid = 0;
    std::vector<GR_ARGB> table;
    std::uint8_t valid = 0;
};

// The linear rule over points sorted by x: the blend of the last point at or before x and the first
// after it; before the first point its value, after the last point the last value; 0 without points.
float LinearGraphValueAtPhase(const std::vector<GR_PointTemplate<float>>& points, float x);
// The smooth rule: with fewer than four points the linear rule; otherwise the clamped cubic B-spline
// through the points as control points, sampled at u = s / 1000 (s = 0 … 999), and the linear rule
// over those samples.
float GetLineGraphValueAtPhase(const std::vector<GR_PointTemplate<float>>& points, float phase);
// The step rule over points sorted by x: the value of the last point at or before x; before the first
// point its value; 0 without points.
float StepGraphValueAtPhase(const std::vector<GR_PointTemplate<float>>& points, float x);
