#include "Quorvale_panel/AE/params/ParamTrack.h"

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/params/ExternalParam.h"

int ParamSampleIndex(const ParamSamples& samples, float time, bool floor) {
    if (!samples.varies || time <= samples.start || samples.count <= 1)
        return 0;
    if (time >= samples.end)
        return samples.count - 1;
    const double x = static_cast<double>((time - samples.start) * samples.rate);
    const double i = floor ? std::floor(x) : static_cast<double>(std::lround(x));
    return static_cast<int>(std::clamp<double>(i, 0, samples.count - 1));
}

void LoadParamSample(const ParamSamples& samples, std::int32_t kind, int i, ParamValue& value) {
    if (samples.count <= 0 || kind == kExternalUnsupported)
        return;
    const std::size_t k = static_cast<std::size_t>(std::clamp(i, 0, samples.count - 1));
    switch (kind) {
    case kExternalCheckbox:
        value.checkbox = samples.bits[k];
        break;
    case kExternalNumber:
    case kExternalAngle:
        value.number = samples.floats[k];
        break;
    case kExternalPoint2D:
        std::copy_n(samples.points2.begin() + static_cast<std::ptrdiff_t>(2 * k), 2, value.point);
        break;
    case kExternalPoint3D:
        std::copy_n(samples.points3.begin() + static_cast<std::ptrdiff_t>(3 * k), 3, value.point);
        break;
    case kExternalPopup:
        value.popup = samples.popups[k];
        break;
    case kExternalLayer:
        value.layerID = samples.layers[k];
        break;
    case kExternalColour:
        std::copy_n(samples.colours.begin() + static_cast<std::ptrdiff_t>(4 * k), 4, value.colour);
        break;
    case kExternalArb: {
        const std::vector<std::uint8_t>& block = samples.blocks[k];
        value.arb = block.empty() ? nullptr : block.data();
        value.arbLength = block.size();
        break;
    }
    case kExternalMatrix:
        value.matrix = samples.matrices.data() + 16 * k;
        break;
    default:
        break;
    }
}

void LoadInterpolatedParamSample(const ParamSamples& samples, std::int32_t kind, float time,
                                 ParamValue& value) {
    if (time <= samples.start || time >= samples.end || !samples.varies || samples.count <= 1) {
        LoadParamSample(samples, kind, ParamSampleIndex(samples, time, false), value);
        return;
    }
    const double x = static_cast<double>((time - samples.start) * samples.rate);
    const int b = std::clamp(static_cast<int>(std::floor(x)), 0, samples.count - 1);
    const int n = std::min(b + 1, samples.count - 1);
    const double f = x - b;
    auto mix = [f](float a, float c) { return static_cast<float>((1.0 - f) * a + f * c); };
    switch (kind) {
    case kExternalNumber:
    case kExternalAngle:
        value.number = mix(samples.floats[b], samples.floats[n]);
        break;
    case kExternalPoint2D:
        for (int k = 0; k < 2; ++k)
            value.point[k] = mix(samples.points2[2 * b + k], samples.points2[2 * n + k]);
        break;
    case kExternalPoint3D:
        for (int k = 0; k < 3; ++k)
            value.point[k] = mix(samples.points3[3 * b + k], samples.points3[3 * n + k]);
        break;
    default:
        LoadParamSample(samples, kind, b, value);
        break;
    }
}

ParamTrack::ParamTrack(ExternalParam& source, bool live) : source_(&source), kind_(source.kind), live_(live) {
    if (!live)
        samples_ = source.cache;
}

void ParamTrack::Read(float time, ParamValue& value) const {
    if (live_)
        ReadExact(time, value);
    else
        LoadParamSample(samples_, kind_, ParamSampleIndex(samples_, time, false), value);
}

void ParamTrack::ReadInterpolated(float time, ParamValue& value) const {
    if (live_)
        ReadExact(time, value);
    else
        LoadInterpolatedParamSample(samples_, kind_, time, value);
}

void ParamTrack::ReadExact(float time, ParamValue& value) const {
    source_->ReadLiveInto(time, source_->owner != nullptr ? source_->owner->globalData : nullptr, value);
}
