#include "Quorvale_panel/AE/records/SimParams.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/math/GR_BSpline.h"

namespace {

KM_GlobalData* GlobalOf(const ExternalParam* param) {
    return param != nullptr && param->owner != nullptr ? param->owner->globalData : nullptr;
}

void Refresh(ExternalParam* param, float time) {
    if (param != nullptr)
        param->GetValue(time, GlobalOf(param));
}

void RefreshExact(ExternalParam* param, float time, bool interpolate) {
    if (param != nullptr)
        param->GetValue(time, GlobalOf(param), interpolate);
}

float NumberOf(const ExternalParam* param) {
    return param != nullptr ? param->Number() : 0.0f;
}

// The stored block of an arbitrary-data parameter, read again at time 0 when animated. False when the
// parameter holds no sound block.
bool ArbBlock(ExternalParam* param, GRFX_ArbBlockView* view) {
    if (param == nullptr)
        return false;
    if (SimParamAnimated(param))
        Refresh(param, 0.0f);
    const GRFX_ArbCheck check = GRFX_ReadArbBlock(param->ArbData(), param->ArbLength(), view);
    if (check != GRFX_ArbCheck::ok) {
        if (param->ArbData() != nullptr)
            std::fprintf(stderr, "Quorvale: parameter %d: %s\n", static_cast<int>(param->index),
                         GRFX_ArbCheckText(check));
        return false;
    }
    return true;
}

// x of the k-th table entry.
float TablePhase(int k) {
    return static_cast<float>(static_cast<double>(k) / 1000.0);
}

// The linear rule over points (x, y) given by accessors; T the point type.
template <typename Points> double LinearRule(const Points& points, double x) {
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
    if (right >= 0)
        return points[right].y;
    if (left >= 0)
        return points[left].y;
    return 0.0;
}

struct Sample {
    double x;
    double y;
};

// The clamped cubic B-spline through the graph's points, sampled at u = s / 1000, s = 0 … 999.
std::vector<Sample> SplineSamples(const std::vector<GR_PointTemplate<float>>& points) {
    std::vector<double> control;
    control.reserve(points.size() * 2);
    for (const auto& p : points) {
        control.push_back(p.x);
        control.push_back(p.y);
    }
    const GR_BSpline spline(3, 2, std::move(control));
    std::vector<Sample> samples(1000);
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

GR_ARGB Blend(const GR_ARGB& l, const GR_ARGB& r, float f) {
    const float g = 1.0f - f;
    return GR_ARGB{l.a * g + r.a * f, l.r * g + r.r * f, l.g * g + r.g * f, l.b * g + r.b * f};
}

} // namespace

bool SimParamAnimated(const ExternalParam* param) {
    return param != nullptr && param->cache.varies != 0;
}

int SimGraphTableIndex(float phase) {
    if (!(phase > 0.0f))
        return 0;
    if (phase >= 1.0f)
        return kSimGraphTableSize - 1;
    const int i = static_cast<int>(phase * 1000.0f);
    return i < kSimGraphTableSize - 1 ? i : kSimGraphTableSize - 1;
}

float LinearGraphValueAtPhase(const std::vector<GR_PointTemplate<float>>& points, float x) {
    return static_cast<float>(LinearRule(points, x));
}

float StepGraphValueAtPhase(const std::vector<GR_PointTemplate<float>>& points, float x) {
    return StepRule(points, x);
}

float GetLineGraphValueAtPhase(const std::vector<GR_PointTemplate<float>>& points, float phase) {
    if (points.size() < 4)
        return LinearGraphValueAtPhase(points, phase);
    return static_cast<float>(LinearRule(SplineSamples(points), phase));
}

// ---- Positions and plain values ----

render::vec3 SimParamPos3D::GetValueAtTime(float time) {
    if (SimParamAnimated(point) || SimParamAnimated(depth)) {
        Refresh(point, time);
        Refresh(depth, time);
    }
    const float* p = point != nullptr ? point->Point() : nullptr;
    return render::vec3{p != nullptr ? p[0] : 0.0f, p != nullptr ? p[1] : 0.0f, NumberOf(depth)};
}

render::vec3 SimParamPos3D::GetInterValueAtTime(float time) {
    if (SimParamAnimated(point) || SimParamAnimated(depth)) {
        RefreshExact(point, time, true);
        RefreshExact(depth, time, true);
    }
    const float* p = point != nullptr ? point->Point() : nullptr;
    return render::vec3{p != nullptr ? p[0] : 0.0f, p != nullptr ? p[1] : 0.0f, NumberOf(depth)};
}

render::vec3 SimParamPos3D::GetExactValueAtTime(float time) {
    RefreshExact(point, time, false);
    RefreshExact(depth, time, false);
    const float* p = point != nullptr ? point->Point() : nullptr;
    return render::vec3{p != nullptr ? p[0] : 0.0f, p != nullptr ? p[1] : 0.0f, NumberOf(depth)};
}

void SimParamPos3D::ReCacheValues(float start, float end, float samplesPerSecond) {
    for (ExternalParam* param : {point, depth}) {
        if (param == nullptr)
            continue;
        param->ClearCache();
        param->CacheValues(start, end, samplesPerSecond, GlobalOf(param));
    }
}

render::vec3 SimParamPos3D::GetFirstChangeValue() const {
    const std::vector<float> none;
    const std::vector<float>& P = point != nullptr ? point->cache.points2 : none;
    const std::vector<float>& D = depth != nullptr ? depth->cache.floats : none;
    const long np = static_cast<long>(P.size() / 2);
    const long nd = static_cast<long>(D.size());
    if ((np <= 1 && nd <= 1) || (!SimParamAnimated(point) && !SimParamAnimated(depth)))
        return render::vec3{};
    long a = -1;
    for (long i = 0; i + 1 < np && a < 0; ++i)
        if (!(P[2 * i] == P[2 * i + 2]) || !(P[2 * i + 1] == P[2 * i + 3]))
            a = i;
    long b = -1;
    for (long j = 0; j + 1 < nd && b < 0; ++j)
        if (!(D[j] == D[j + 1]))
            b = j;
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

render::vec3 SimParamPos3DJoined::GetValueAtTime(float time) {
    if (param == nullptr)
        return render::vec3{};
    if (SimParamAnimated(param))
        Refresh(param, time);
    const float* p = param->Point();
    return render::vec3{p[0], p[1], p[2]};
}

float SimParamNumberAt(ExternalParam* param, float time) {
    if (SimParamAnimated(param))
        Refresh(param, time);
    return NumberOf(param);
}

std::int32_t SimParamPopupAt(ExternalParam* param, float time) {
    if (SimParamAnimated(param))
        Refresh(param, time);
    return param != nullptr ? param->Popup() : 0;
}

bool SimParamCheckboxAt(ExternalParam* param, float time) {
    if (SimParamAnimated(param))
        Refresh(param, time);
    return param != nullptr && param->Checkbox();
}

render::vec2 SimParamPointAt(ExternalParam* param, float time) {
    if (SimParamAnimated(param))
        Refresh(param, time);
    return param != nullptr ? render::vec2{param->Point()[0], param->Point()[1]} : render::vec2{};
}

std::int32_t SimParamLayerAt(ExternalParam* param, float time) {
    if (SimParamAnimated(param))
        Refresh(param, time);
    return param != nullptr ? param->LayerID() : 0;
}

render::vec3 SimParamGen3D::GetValueAtTime(float time) {
    if (SimParamAnimated(x) || SimParamAnimated(y) || SimParamAnimated(z)) {
        Refresh(x, time);
        Refresh(y, time);
        Refresh(z, time);
    }
    return render::vec3{NumberOf(x), NumberOf(y), NumberOf(z)};
}

GR_ARGB SimParamARGB::GetValueAtTime(float time) {
    if (param == nullptr)
        return GR_ARGB{};
    if (SimParamAnimated(param))
        Refresh(param, time);
    const float* c = param->Colour();
    return GR_ARGB{c[3], c[0], c[1], c[2]};
}

const std::uint8_t* SimParamArb::GetValueAtTime(float) {
    if (param == nullptr)
        return nullptr;
    if (SimParamAnimated(param))
        Refresh(param, 0.0f);
    return param->ArbData();
}

const double* SimParamMatrix::GetValueAtTime(float time) {
    if (param == nullptr)
        return nullptr;
    if (SimParamAnimated(param))
        Refresh(param, time);
    return param->Matrix();
}

const double* SimParamMatrix::GetExactValueAtTime(float time) {
    if (param == nullptr)
        return nullptr;
    RefreshExact(param, time, false);
    return param->Matrix();
}

void SimParamMatrix::ReCacheValues(float start, float end, float samplesPerSecond) {
    if (param == nullptr)
        return;
    param->ClearCache();
    param->CacheValues(start, end, samplesPerSecond, GlobalOf(param));
}

// ---- Texts and file paths ----

std::string SimParamTextBox::GetTextValue(float) {
    GRFX_ArbBlockView view;
    if (!ArbBlock(param, &view) || (valid && view.header.uid == uid))
        return text;
    uid = view.header.uid;
    if (!ReadTextPayload(view.payload, view.length, &text))
        std::fprintf(stderr, "Quorvale: parameter %d: a text has no end inside its value; the text is kept\n",
                     static_cast<int>(param->index));
    valid = 1;
    return text;
}

namespace {

// The first path of a file-path block, read as every file-path reader reads it.
bool ReadFilePathBlock(const ExternalParam* param, const GRFX_ArbBlockView&, FilePathInfo* info) {
    std::int32_t firstValue = 0;
    std::int32_t secondValue = 0;
    return ReadFilePathStoredBlock(param->ArbData(), param->ArbLength(), info, &firstValue, &secondValue);
}

} // namespace

std::string SimParamFilePath::GetFilePath(float) {
    GRFX_ArbBlockView view;
    if (!ArbBlock(param, &view) || (valid && view.header.uid == uid))
        return path;
    uid = view.header.uid;
    FilePathInfo info;
    if (ReadFilePathBlock(param, view, &info)) {
        KM_GlobalData* globalData = GlobalOf(param);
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
    GRFX_ArbBlockView view;
    FilePathInfo info;
    if (!ArbBlock(param, &view) || !ReadFilePathBlock(param, view, &info))
        return std::string();
    return info.path;
}

// ---- Graphs ----

void SimParamLineGraph::BuildTable(std::int32_t mode, const std::vector<GR_PointTemplate<float>>& points) {
    varying = 0;
    for (std::size_t i = 1; i < points.size() && !varying; ++i)
        if (!(points[i - 1].y == points[i].y))
            varying = 1;
    table.assign(kSimGraphTableSize, 0.0f);
    std::vector<Sample> samples;
    if (mode == 1 && points.size() >= 4)
        samples = SplineSamples(points);
    for (int k = 0; k < kSimGraphTableSize; ++k) {
        const float x = TablePhase(k);
        float v = 0.0f;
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
    GRFX_ArbBlockView view;
    if (ArbBlock(param, &view) && !(valid && view.header.uid == uid)) {
        uid = view.header.uid;
        LineGraphValue graph;
        if (ReadLineGraphBlock(param->ArbData(), param->ArbLength(), &graph))
            BuildTable(graph.mode, graph.points);
        valid = 1;
    }
    if (table.size() != static_cast<std::size_t>(kSimGraphTableSize))
        table.assign(kSimGraphTableSize, 0.0f);
    return table[static_cast<std::size_t>(i)];
}

void SimParamColorGraph::BuildTable(const ColorGraphValue& graph) {
    table.assign(kSimGraphTableSize, GR_ARGB{});
    const auto& e = graph.entries;
    for (int k = 0; k < kSimGraphTableSize; ++k) {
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
            if (graph.mode == 3) {
                c = EntryColour(e[left]);
            } else {
                const float span = e[right].position - e[left].position;
                const float f = span != 0.0f ? (x - e[left].position) / span : 0.0f;
                c = Blend(EntryColour(e[left]), EntryColour(e[right]), f);
            }
        } else if (right >= 0) {
            c = EntryColour(e[right]);
        } else if (left >= 0) {
            c = EntryColour(e[left]);
        }
        table[static_cast<std::size_t>(k)] = c;
    }
}

GR_ARGB SimParamColorGraph::GetValueAtPhase(float phase) {
    const int i = SimGraphTableIndex(phase);
    GRFX_ArbBlockView view;
    if (ArbBlock(param, &view) && !(valid && view.header.uid == uid)) {
        uid = view.header.uid;
        ColorGraphValue graph;
        if (ReadColorGraphBlock(param->ArbData(), param->ArbLength(), &graph))
            BuildTable(graph);
        valid = 1;
    }
    if (table.size() != static_cast<std::size_t>(kSimGraphTableSize))
        table.assign(kSimGraphTableSize, GR_ARGB{});
    return table[static_cast<std::size_t>(i)];
}
