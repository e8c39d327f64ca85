/*
 * Turns controls parameters into the values a simulation step asks for: positions, numbers,
 * colours, matrices, texts, paths and graph lookups. ValueAt copies the stored fields of a
 * parameter that does not vary and otherwise goes to ReadAt, which prefers the sampled track and
 * falls back to GetValue. Results are built in a local ParamValue, so a block or matrix living
 * inside it must move to thread-local storage before its address is returned. Texts, resolved
 * paths and graphs pass through ArbBlock and are derived again only when the block's unique number
 * differs from the one kept.
 */
#include "Quorvale_panel/AE/records/SimParams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/math/GR_BSpline.h"

namespace {

// Null when the parameter, or its owner, is missing. The result is passed on unchecked to GetValue
// and CacheValues, while GetFilePath tests it before use.
KM_GlobalData* GlobalOf(const ExternalParam* param) {
    return param != nullptr && param->owner != nullptr ? param->owner->globalData : nullptr;
}

// Gives the stored number without looking at a track, so callers first rule out that the parameter
// is animated.
float NumberOf(const ExternalParam* param) {
    return param != nullptr ? param->Number() : 0.0f;
}

// Picks the track method in ReadAt and, without a track, the GetValue overload.
enum class ReadKind { plain, interpolated, exact };

// The value a read of the parameter at `time` gives, over its stored fields. A sampled parameter is
// read from its track, which writes nothing. A parameter that no sampling has seen (outside a frame)
// is read as its own GetValue reads it, into its storage.
void ReadAt(ExternalParam* param, float time, ReadKind kind, ParamValue& value) {
    if (!param->unsupported) {
        if (const ParamTrack* track = param->Track()) {
            // The copy must come before the switch: the track reads write into value, and a later
            // copy would wipe out what they read.
            value = param->StoredValue();
            switch (kind) {
            case ReadKind::plain:
                track->Read(time, value);
                break;
            case ReadKind::interpolated:
                track->ReadInterpolated(time, value);
                break;
            case ReadKind::exact:
                track->ReadExact(time, value);
                break;
            }
            // Leaves here so that the last line does not put the stored fields back over the
            // track's result.
            return;
        }
        // Plain uses the two-argument GetValue; the other kinds pass a flag, true for interpolated
        // and false for exact.
        if (kind == ReadKind::plain)
            param->GetValue(time, GlobalOf(param));
        else
            param->GetValue(time, GlobalOf(param), kind == ReadKind::interpolated);
    }
    // Reached without a track, once GetValue has refreshed the storage, and by an unsupported
    // parameter, which gives its stored fields with no read at all.
    value = param->StoredValue();
}

// The parameter's value at the time: read when animated, else the stored fields.
void ValueAt(ExternalParam* param, float time, ParamValue& value) {
    // SimParamAnimated accepts null but the stored branch dereferences param, so callers have to
    // handle a null parameter first.
    if (SimParamAnimated(param))
        ReadAt(param, time, ReadKind::plain, value);
    else
        value = param->StoredValue();
}

// A matrix that lives in the value's own copy (read from the host), kept past the read until the next
// such read on the thread, as the parameter's storage kept it until its next read.
const double* KeptMatrix(const ParamValue& value) {
    // A pointer to anything but the value's own array does not depend on the caller's local
    // ParamValue and can be returned as it is.
    if (value.matrix != value.matrixCopy)
        return value.matrix;
    // One buffer serves the whole thread: a second read that lands here overwrites the matrix an
    // earlier pointer shows, so a caller comparing two times must copy the first one out.
    thread_local double kept[16];
    std::copy_n(value.matrixCopy, 16, kept);
    return kept;
}

// The stored block of an arbitrary-data parameter into `value`, read again at time 0 when animated.
// False when the parameter holds no sound block.
bool ArbBlock(ExternalParam* param, ParamValue& value, GRFX_ArbBlockView* view) {
    // Tested before ValueAt, which needs a parameter.
    if (param == nullptr)
        return false;
    ValueAt(param, 0.0f, value);
    const GRFX_ArbCheck check = GRFX_ReadArbBlock(value.arb, value.arbLength, view);
    if (check != GRFX_ArbCheck::ok) {
        // A parameter that merely holds no block fails quietly; only a block that is present but
        // malformed is reported.
        if (value.arb != nullptr)
            std::fprintf(stderr, "Quorvale: parameter %d: %s\n", static_cast<int>(param->index),
                         GRFX_ArbCheckText(check));
        return false;
    }
    return true;
}

// A 3D position from a 2D point value and a number value (either missing reads as 0).
render::vec3 Position(const ExternalParam* point, const ParamValue& xy, const ExternalParam* depth,
                      const ParamValue& z) {
    // The pointers serve only as presence flags here; the numbers come from the values already
    // read.
    return render::vec3{point != nullptr ? xy.point[0] : 0.0f, point != nullptr ? xy.point[1] : 0.0f,
                        depth != nullptr ? z.number : 0.0f};
}

// x of the k-th table entry.
float TablePhase(int k) {
    // Divides in double and rounds to float once, so entry 500 is exactly 0.5 and entry 1000
    // exactly 1.
    return static_cast<float>(static_cast<double>(k) / 1000.0);
}

// The linear rule over points (x, y) given by accessors; T the point type.
template <typename Points> double LinearRule(const Points& points, double x) {
    // The loop runs to the end: left finishes on the last point at or before x, while right stays
    // on the first point beyond it. With points (0, 0), (0.5, 1), (1, 0) and x = 0.25, left is 0,
    // right is 1, f is 0.5 and the result is 0.5.
    long left = -1;
    long right = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double px = points[i].x;
        if (px <= x)
            left = static_cast<long>(i);
        else if (right < 0)
            right = static_cast<long>(i);
    }
    if (left >= 0 && right >= 0) {
        const double lx = points[left].x;
        const double rx = points[right].x;
        const double f = rx != lx ? (x - lx) / (rx - lx) : 0.0;
        return static_cast<double>(points[left].y) * (1.0 - f) + static_cast<double>(points[right].y) * f;
    }
    // Besides an x before every point, a NaN x ends here: no px <= x holds, so right is index 0
    // and the first value is returned.
    if (right >= 0)
        return points[right].y;
    if (left >= 0)
        return points[left].y;
    return 0.0;
}

// Has the x and y members LinearRule looks for, so the same rule runs over spline samples and
// graph points.
struct Sample {
    double x;
    double y;
};

// The clamped cubic B-spline through the graph's points, sampled at u = s / 1000, s = 0 … 999.
std::vector<Sample> SplineSamples(const std::vector<GR_PointTemplate<float>>& points) {
    // The spline takes its control points as one flat list, x and y alternating. Callers make sure
    // there are at least four points, the fewest a cubic can use.
    std::vector<double> control;
    control.reserve(points.size() * 2);
    for (const auto& p : points) {
        control.push_back(p.x);
        control.push_back(p.y);
    }
    const GR_BSpline spline(3, 2, std::move(control));
    std::vector<Sample> samples(1000);
    // Steps evenly in u, not in x, so the samples are unevenly spaced in x and need LinearRule to
    // look them up. The last u is 0.999; an x beyond that sample takes its y.
    for (int s = 0; s < 1000; ++s) {
        double out[2];
        spline.evaluate(static_cast<double>(s) / 1000.0, out);
        samples[static_cast<std::size_t>(s)] = Sample{out[0], out[1]};
    }
    return samples;
}

float StepRule(const std::vector<GR_PointTemplate<float>>& points, float x) {
    if (points.empty())
        return 0.0f;
    // Starting from the first y covers an x before every point. Without an early exit the last
    // match wins, so of two points at x = 0.5 with y 2 and then 3, a read at 0.5 gives 3.
    float value = points.front().y;
    for (const auto& p : points)
        if (p.x <= x)
            value = p.y;
    return value;
}

// A stored entry's colour (red, green, blue, alpha) as A, R, G, B.
GR_ARGB EntryColour(const ColorGraphEntry& e) {
    return GR_ARGB{e.alpha, e.red, e.green, e.blue};
}

// Weights each channel on its own, alpha included: f = 0 gives l and f = 1 gives r.
GR_ARGB Blend(const GR_ARGB& l, const GR_ARGB& r, float f) {
    const float g = 1.0f - f;
    return GR_ARGB{l.a * g + r.a * f, l.r * g + r.r * f, l.g * g + r.g * f, l.b * g + r.b * f};
}

} // namespace

bool SimParamAnimated(const ExternalParam* param) {
    return param != nullptr && param->cache.varies != 0;
}

bool SimParamReadsWithoutHost(ExternalParam* param, const std::vector<float>& times) {
    // The early answer holds for reads that test SimParamAnimated first. Exact reads go to ReadAt
    // even for a constant parameter.
    if (param == nullptr || param->unsupported || !SimParamAnimated(param))
        return true;
    return param->SampleTrackAhead(times);
}

int SimGraphTableIndex(float phase) {
    // Written as a negation so that NaN also lands here; converting NaN to int would be undefined.
    if (!(phase > 0.0f))
        return 0;
    if (phase >= 1.0f)
        return kSimGraphTableSize - 1;
    // Truncates rather than rounds: phase 0.2505 gives 250, and the table users take that entry
    // without blending it with the next.
    const int i = static_cast<int>(phase * 1000.0f);
    return i < kSimGraphTableSize - 1 ? i : kSimGraphTableSize - 1;
}

float LinearGraphValueAtPhase(const std::vector<GR_PointTemplate<float>>& points, float x) {
    return static_cast<float>(LinearRule(points, x));
}

float StepGraphValueAtPhase(const std::vector<GR_PointTemplate<float>>& points, float x) {
    return StepRule(points, x);
}

// Samples the spline anew on every call. SimParamLineGraph::BuildTable samples it once for all its
// entries instead.
float GetLineGraphValueAtPhase(const std::vector<GR_PointTemplate<float>>& points, float phase) {
    if (points.size() < 4)
        return LinearGraphValueAtPhase(points, phase);
    return static_cast<float>(LinearRule(SplineSamples(points), phase));
}

// ---- Positions and plain values ----

namespace {

// Both parameters of a position read the same way at the time (a missing one reads as 0).
render::vec3 ReadPosition(ExternalParam* point, ExternalParam* depth, float time, ReadKind kind) {
    ParamValue xy;
    ParamValue z;
    if (point != nullptr)
        ReadAt(point, time, kind, xy);
    if (depth != nullptr)
        ReadAt(depth, time, kind, z);
    return Position(point, xy, depth, z);
}

render::vec3 StoredPosition(const ExternalParam* point, const ExternalParam* depth) {
    const float* p = point != nullptr ? point->Point() : nullptr;
    return render::vec3{p != nullptr ? p[0] : 0.0f, p != nullptr ? p[1] : 0.0f, NumberOf(depth)};
}

} // namespace

render::vec3 SimParamPos3D::GetValueAtTime(float time) const {
    // One animated parameter is enough to send both through ReadAt, so a constant partner is read
    // for the time as well.
    if (SimParamAnimated(point) || SimParamAnimated(depth))
        return ReadPosition(point, depth, time, ReadKind::plain);
    return StoredPosition(point, depth);
}

render::vec3 SimParamPos3D::GetInterValueAtTime(float time) const {
    if (SimParamAnimated(point) || SimParamAnimated(depth))
        return ReadPosition(point, depth, time, ReadKind::interpolated);
    return StoredPosition(point, depth);
}

render::vec3 SimParamPos3D::GetExactValueAtTime(float time) const {
    // An unsupported parameter still gives its stored value here, because ReadAt then skips both
    // the track and GetValue.
    return ReadPosition(point, depth, time, ReadKind::exact);
}

void SimParamPos3D::ReCacheValues(float start, float end, float samplesPerSecond) {
    for (ExternalParam* param : {point, depth}) {
        if (param == nullptr)
            continue;
        // Clearing has to come first, or it would throw away the new samples. Both parameters get
        // the same range and rate, which matters to GetFirstChangeValue because it applies one
        // index to both lists.
        param->ClearCache();
        param->CacheValues(start, end, samplesPerSecond, GlobalOf(param));
    }
}

// Finds the earliest index at which either list differs from its next sample and returns the
// difference across that step. With no point and depth samples 1, 1, 4, b and k are 1 and the
// result is (0, 0, 3).
render::vec3 SimParamPos3D::GetFirstChangeValue() const {
    const std::vector<float> none;
    const std::vector<float>& P = point != nullptr ? point->cache.points2 : none;
    const std::vector<float>& D = depth != nullptr ? depth->cache.floats : none;
    // Point samples are stored flat as x, y pairs, so the number of samples is half the list's
    // length.
    const long np = static_cast<long>(P.size() / 2);
    const long nd = static_cast<long>(D.size());
    if ((np <= 1 && nd <= 1) || (!SimParamAnimated(point) && !SimParamAnimated(depth)))
        return render::vec3{};
    long a = -1;
    // A change in x or y alone is enough. A NaN sample equals nothing and so counts as a change.
    for (long i = 0; i + 1 < np && a < 0; ++i)
        if (!(P[2 * i] == P[2 * i + 2]) || !(P[2 * i + 1] == P[2 * i + 3]))
            a = i;
    long b = -1;
    for (long j = 0; j + 1 < nd && b < 0; ++j)
        if (!(D[j] == D[j + 1]))
            b = j;
    // Takes the smaller index when both lists have a step (a = 4, b = 2 gives 2), otherwise the
    // one that was found; k stays -1 when neither has.
    long k = a < 0 ? b : (b < 0 ? a : (a < b ? a : b));
    if (k < 0)
        return render::vec3{};
    render::vec3 change{};
    // A step found in one list may lie past the end of the other.
    if (np >= 3 && k + 1 < np) {
        change.x = P[2 * (k + 1)] - P[2 * k];
        change.y = P[2 * (k + 1) + 1] - P[2 * k + 1];
    }
    if (nd >= 3 && k + 1 < nd)
        change.z = D[k + 1] - D[k];
    return change;
}

render::vec3 SimParamPos3DJoined::GetValueAtTime(float time) const {
    if (param == nullptr)
        return render::vec3{};
    ParamValue value;
    ValueAt(param, time, value);
    return render::vec3{value.point[0], value.point[1], value.point[2]};
}

float SimParamNumberAt(ExternalParam* param, float time) {
    // Null needs no test of its own: it counts as not animated, and NumberOf turns it into 0.
    if (!SimParamAnimated(param))
        return NumberOf(param);
    ParamValue value;
    ReadAt(param, time, ReadKind::plain, value);
    return value.number;
}

std::int32_t SimParamPopupAt(ExternalParam* param, float time) {
    if (param == nullptr)
        return 0;
    ParamValue value;
    ValueAt(param, time, value);
    return value.popup;
}

bool SimParamCheckboxAt(ExternalParam* param, float time) {
    if (param == nullptr)
        return false;
    ParamValue value;
    ValueAt(param, time, value);
    return value.checkbox != 0;
}

render::vec2 SimParamPointAt(ExternalParam* param, float time) {
    if (param == nullptr)
        return render::vec2{};
    ParamValue value;
    ValueAt(param, time, value);
    return render::vec2{value.point[0], value.point[1]};
}

std::int32_t SimParamLayerAt(ExternalParam* param, float time) {
    if (param == nullptr)
        return 0;
    ParamValue value;
    ValueAt(param, time, value);
    return value.layerID;
}

render::vec3 SimParamGen3D::GetValueAtTime(float time) const {
    if (!SimParamAnimated(x) && !SimParamAnimated(y) && !SimParamAnimated(z))
        return render::vec3{NumberOf(x), NumberOf(y), NumberOf(z)};
    float out[3] = {0.0f, 0.0f, 0.0f};
    ExternalParam* params[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        // A missing axis keeps its 0 while the others are still read.
        if (params[k] == nullptr)
            continue;
        ParamValue value;
        ReadAt(params[k], time, ReadKind::plain, value);
        out[k] = value.number;
    }
    return render::vec3{out[0], out[1], out[2]};
}

GR_ARGB SimParamARGB::GetValueAtTime(float time) const {
    if (param == nullptr)
        return GR_ARGB{};
    ParamValue value;
    ValueAt(param, time, value);
    const float* c = value.colour;
    // Stored (0.2, 0.4, 0.6, 1) comes out as alpha 1, red 0.2, green 0.4, blue 0.6.
    return GR_ARGB{c[3], c[0], c[1], c[2]};
}

const std::uint8_t* SimParamArb::GetValueAtTime(float) const {
    if (param == nullptr)
        return nullptr;
    ParamValue value;
    ValueAt(param, 0.0f, value);
    // Only a block inside the local value's own copy would die with it; any other pointer, null
    // included, is returned directly.
    if (value.arb == nullptr || value.arb != value.arbCopy.data())
        return value.arb;
    // A block read from the host lives in the value: kept until the next such read on the thread.
    thread_local std::vector<std::uint8_t> kept;
    // The move takes over the buffer without copying the bytes and drops the block kept before, so
    // a pointer from an earlier such read on this thread is no longer valid.
    kept = std::move(value.arbCopy);
    return kept.data();
}

const double* SimParamMatrix::GetValueAtTime(float time) const {
    if (param == nullptr)
        return nullptr;
    ParamValue value;
    ValueAt(param, time, value);
    return KeptMatrix(value);
}

const double* SimParamMatrix::GetExactValueAtTime(float time) const {
    if (param == nullptr)
        return nullptr;
    ParamValue value;
    // Goes to ReadAt without testing SimParamAnimated, so a constant matrix is read for the time
    // too.
    ReadAt(param, time, ReadKind::exact, value);
    return KeptMatrix(value);
}

void SimParamMatrix::ReCacheValues(float start, float end, float samplesPerSecond) {
    if (param == nullptr)
        return;
    param->ClearCache();
    param->CacheValues(start, end, samplesPerSecond, GlobalOf(param));
}

// ---- Texts and file paths ----

std::string SimParamTextBox::GetTextValue(float) {
    ParamValue value;
    GRFX_ArbBlockView view;
    // The kept text is returned both when there is no sound block and when this block was already
    // taken. The valid flag is needed because uid starts at 0, which alone could match a block
    // numbered 0.
    if (!ArbBlock(param, value, &view) || (valid && view.header.uid == uid))
        return text;
    // Recorded before the payload is read, so a text that cannot be read is reported once and not
    // tried again until the number changes.
    uid = view.header.uid;
    if (!ReadTextPayload(view.payload, view.length, &text))
        std::fprintf(stderr, "Quorvale: parameter %d: a text has no end inside its value; the text is kept\n",
                     static_cast<int>(param->index));
    valid = 1;
    return text;
}

namespace {

// The first path of a file-path block, read as every file-path reader reads it.
bool ReadFilePathBlock(const ParamValue& value, FilePathInfo* info) {
    // The shared reader also fills two integers, which are dropped here.
    std::int32_t firstValue = 0;
    std::int32_t secondValue = 0;
    return ReadFilePathStoredBlock(value.arb, value.arbLength, info, &firstValue, &secondValue);
}

} // namespace

std::string SimParamFilePath::GetFilePath(float) {
    ParamValue value;
    GRFX_ArbBlockView view;
    if (!ArbBlock(param, value, &view) || (valid && view.header.uid == uid))
        return path;
    uid = view.header.uid;
    FilePathInfo info;
    if (ReadFilePathBlock(value, &info)) {
        KM_GlobalData* globalData = GlobalOf(param);
        // Resolving needs the host's basic suite; without it the resolved path stays empty and the
        // stored path is used.
        const SPBasicSuite* basic = globalData != nullptr ? globalData->host.pica_basicP : nullptr;
        std::string resolved = basic != nullptr ? info.GetPath(basic) : std::string();
        path = resolved.empty() ? info.path : resolved;
    } else {
        std::fprintf(stderr, "Quorvale: parameter %d: a file path cannot be read; the path is kept\n",
                     static_cast<int>(param->index));
    }
    valid = 1;
    return path;
}

std::string SimParamFilePath::GetAbsoluteFilePath(float) {
    // Read afresh every time; the resolved path kept for GetFilePath stays as it is.
    ParamValue value;
    GRFX_ArbBlockView view;
    FilePathInfo info;
    // An empty string stands for both a missing block and an unreadable path; the path kept by
    // GetFilePath is not used as a fallback.
    if (!ArbBlock(param, value, &view) || !ReadFilePathBlock(value, &info))
        return std::string();
    return info.path;
}

// ---- Graphs ----

void SimParamLineGraph::BuildTable(std::int32_t mode, const std::vector<GR_PointTemplate<float>>& points) {
    // Comparing neighbours is enough: if every adjacent pair is equal, all values are. Fewer than
    // two points leave the flag at 0.
    varying = 0;
    for (std::size_t i = 1; i < points.size() && !varying; ++i)
        if (!(points[i - 1].y == points[i].y))
            varying = 1;
    table.assign(kSimGraphTableSize, 0.0f);
    std::vector<Sample> samples;
    // The samples do not depend on x, so they are made once, ahead of the loop over the entries.
    if (mode == 1 && points.size() >= 4)
        samples = SplineSamples(points);
    for (int k = 0; k < kSimGraphTableSize; ++k) {
        const float x = TablePhase(k);
        float v = 0.0f;
        // A mode outside 0 to 3 leaves every entry at 0.
        switch (mode) {
        case 0:
        case 2:
            v = LinearGraphValueAtPhase(points, x);
            break;
        case 1:
            v = points.size() >= 4 ? static_cast<float>(LinearRule(samples, x))
                                   : LinearGraphValueAtPhase(points, x);
            break;
        case 3:
            v = StepRule(points, x);
            break;
        default:
            break;
        }
        table[static_cast<std::size_t>(k)] = v;
    }
}

float SimParamLineGraph::GetValueAtPhase(float phase) {
    const int i = SimGraphTableIndex(phase);
    ParamValue value;
    GRFX_ArbBlockView view;
    // The block is fetched on every lookup because its header carries the number to compare. A new
    // number rewrites the table, so lookups on one object must not overlap across threads.
    if (ArbBlock(param, value, &view) && !(valid && view.header.uid == uid)) {
        uid = view.header.uid;
        LineGraphValue graph;
        if (ReadLineGraphBlock(value.arb, value.arbLength, &graph))
            BuildTable(graph.mode, graph.points);
        // Set even when the graph could not be read, so the same block is not decoded again and
        // the earlier table stays in use.
        valid = 1;
    }
    // Covers a graph whose table was never built, so the index below is always in range.
    if (table.size() != static_cast<std::size_t>(kSimGraphTableSize))
        table.assign(kSimGraphTableSize, 0.0f);
    return table[static_cast<std::size_t>(i)];
}

void SimParamColorGraph::BuildTable(const ColorGraphValue& graph) {
    table.assign(kSimGraphTableSize, GR_ARGB{});
    const auto& e = graph.entries;
    for (int k = 0; k < kSimGraphTableSize; ++k) {
        // Searches for neighbours as LinearRule does, but the result is a colour, blended channel
        // by channel.
        const float x = TablePhase(k);
        long left = -1;
        long right = -1;
        for (std::size_t j = 0; j < e.size(); ++j) {
            if (e[j].position <= x)
                left = static_cast<long>(j);
            else if (right < 0)
                right = static_cast<long>(j);
        }
        GR_ARGB c{};
        if (left >= 0 && right >= 0) {
            // Stepped mode holds the left entry's colour until the next position is reached.
            if (graph.mode == 3) {
                c = EntryColour(e[left]);
            } else {
                const float span = e[right].position - e[left].position;
                // With entries at 0.2 and 0.6 and x = 0.3, f is 0.25: three quarters of the left
                // colour and one quarter of the right.
                const float f = span != 0.0f ? (x - e[left].position) / span : 0.0f;
                c = Blend(EntryColour(e[left]), EntryColour(e[right]), f);
            }
        } else if (right >= 0) {
            // Before the first entry or after the last, the nearest end colour is held; with no
            // entries c stays as GR_ARGB{}.
            c = EntryColour(e[right]);
        } else if (left >= 0) {
            c = EntryColour(e[left]);
        }
        table[static_cast<std::size_t>(k)] = c;
    }
}

GR_ARGB SimParamColorGraph::GetValueAtPhase(float phase) {
    const int i = SimGraphTableIndex(phase);
    ParamValue value;
    GRFX_ArbBlockView view;
    // Follows the same number check as the line graph: a block that cannot be decoded is still
    // marked as seen and leaves the earlier table in place.
    if (ArbBlock(param, value, &view) && !(valid && view.header.uid == uid)) {
        uid = view.header.uid;
        ColorGraphValue graph;
        if (ReadColorGraphBlock(value.arb, value.arbLength, &graph))
            BuildTable(graph);
        valid = 1;
    }
    if (table.size() != static_cast<std::size_t>(kSimGraphTableSize))
        table.assign(kSimGraphTableSize, GR_ARGB{});
    return table[static_cast<std::size_t>(i)];
}
