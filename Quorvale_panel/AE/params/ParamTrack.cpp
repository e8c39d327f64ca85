/*
 * Answers what value a parameter has at a given time, either from evenly spaced samples or from
 * the live source. Free functions turn a time into a sample index, load or blend samples, and
 * append new ones. A track that is not live answers from the samples taken from its source's
 * cache; a live one looks for the exact time among values read ahead and otherwise asks the
 * source. The track keeps a plain pointer to that source, which must outlive it.
 */
#include "Quorvale_panel/AE/params/ParamTrack.h"

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/params/ExternalParam.h"

// Picks the sample at or before the time when `floor` is set, else the nearest. With start 0 and
// rate 10, time 0.26 gives x = 2.6, so index 2 with `floor` and 3 without. Also returns 0 when
// there are no samples, so the caller must check the count before indexing.
int ParamSampleIndex(const ParamSamples& samples, float time, bool floor) {
    if (!samples.varies || time <= samples.start || samples.count <= 1)
        return 0;
    if (time >= samples.end)
        return samples.count - 1;
    const double x = static_cast<double>((time - samples.start) * samples.rate);
    const double i = floor ? std::floor(x) : static_cast<double>(std::lround(x));
    // Rounding up near the end can reach `count`, so the index is held to the last sample.
    return static_cast<int>(std::clamp<double>(i, 0, samples.count - 1));
}

void LoadParamSample(const ParamSamples& samples, std::int32_t kind, int i, ParamValue& value) {
    // With nothing to load, `value` keeps what the caller put in it.
    if (samples.count <= 0 || kind == kExternalUnsupported)
        return;
    // The kinds with several components store them flat, so sample k starts at 2k, 3k, 4k or 16k
    // in its array.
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
        // The value gets an address inside `samples`, not a copy, so it is valid only while that
        // block stays alive and unchanged. The same holds for the matrix below.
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
    // At or beyond the ends there is no neighbour to blend with, so the end sample is taken as it
    // is.
    if (time <= samples.start || time >= samples.end || !samples.varies || samples.count <= 1) {
        LoadParamSample(samples, kind, ParamSampleIndex(samples, time, false), value);
        return;
    }
    const double x = static_cast<double>((time - samples.start) * samples.rate);
    // Blends sample b with the next one by the fraction between them: x = 2.25 gives 0.75 of
    // sample 2 plus 0.25 of sample 3. At the last sample both indexes are the same.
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
        // Kinds without a blend above, colours among them, take the earlier sample b, not the
        // nearest.
        LoadParamSample(samples, kind, b, value);
        break;
    }
}

namespace {

// Kinds a live track reads ahead: plain values. A block or a matrix is handed out by address, which
// must not go with a track that a later read-ahead replaces.
bool HoldsKindAhead(std::int32_t kind) {
    // AppendParamSample must accept each kind listed here. One that it skipped would leave held_
    // shorter than heldTimes_ and shift the values against their times.
    switch (kind) {
    case kExternalCheckbox:
    case kExternalNumber:
    case kExternalAngle:
    case kExternalPoint2D:
    case kExternalPoint3D:
    case kExternalPopup:
    case kExternalLayer:
    case kExternalColour:
        return true;
    default:
        return false;
    }
}

} // namespace

void AppendParamSample(ParamSamples& samples, std::int32_t kind, const ParamValue& value) {
    switch (kind) {
    case kExternalCheckbox:
        samples.bits.push_back(value.checkbox);
        break;
    case kExternalNumber:
    case kExternalAngle:
        samples.floats.push_back(value.number);
        break;
    case kExternalPoint2D:
        samples.points2.insert(samples.points2.end(), value.point, value.point + 2);
        break;
    case kExternalPoint3D:
        samples.points3.insert(samples.points3.end(), value.point, value.point + 3);
        break;
    case kExternalPopup:
        samples.popups.push_back(value.popup);
        break;
    case kExternalLayer:
        samples.layers.push_back(value.layerID);
        break;
    case kExternalColour:
        samples.colours.insert(samples.colours.end(), value.colour, value.colour + 4);
        break;
    default:
        // Returns before the count is raised, so the count stays equal to the number of samples
        // stored.
        return;
    }
    ++samples.count;
}

ParamTrack::ParamTrack(ExternalParam& source, bool live) : source_(&source), kind_(source.kind), live_(live) {
    if (!live)
        samples_ = source.cache;
}

// Makes a new track that holds the times of `track` plus the given ones, leaving `track`
// unchanged. A track that is not live, or whose kind is handed out by address, gets nothing read
// ahead.
ParamTrack::ParamTrack(const ParamTrack& track, const std::vector<float>& times)
    : source_(track.source_), kind_(track.kind_), live_(track.live_), samples_(track.samples_) {
    if (!live_ || !HoldsKindAhead(kind_))
        return;
    std::vector<float> wanted;
    wanted.reserve(track.heldTimes_.size() + times.size());
    wanted.insert(wanted.end(), track.heldTimes_.begin(), track.heldTimes_.end());
    // A time that is not a number would break the ordering that the sort and the binary search
    // rely on, and could never be matched.
    for (const float t : times)
        if (!std::isnan(t))
            wanted.push_back(t);
    std::sort(wanted.begin(), wanted.end());
    // Held times 1 and 2 with new times 2, 3 and 2 become 1, 2, 3, so only time 3 is read from the
    // source.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    // Each time in order: the value held already, else the host's now. A read that fails leaves the
    // time out, so that a read there still goes to the host as before.
    held_.varies = 0;
    heldTimes_.reserve(wanted.size());
    for (const float t : wanted) {
        ParamValue value = source_->StoredValue();
        const int k = track.HeldIndex(t);
        if (k >= 0)
            LoadParamSample(track.held_, kind_, k, value);
        else if (!source_->ReadLiveInto(t, source_->owner != nullptr ? source_->owner->globalData : nullptr,
                                        value))
            continue;
        // Value and time are appended together, so index k means the same entry in held_ and
        // heldTimes_.
        AppendParamSample(held_, kind_, value);
        heldTimes_.push_back(t);
    }
}

// Tells whether reads at these times can be answered without the live source. A time whose
// read-ahead failed counts as not held.
bool ParamTrack::Holds(const std::vector<float>& times) const {
    if (!live_)
        return true;
    return std::all_of(times.begin(), times.end(), [this](float t) { return HeldIndex(t) >= 0; });
}

int ParamTrack::HeldIndex(float time) const {
    const auto at = std::lower_bound(heldTimes_.begin(), heldTimes_.end(), time);
    // Only an exactly equal time counts, with no tolerance. A time that is not a number compares
    // unequal to everything and gives -1.
    if (at == heldTimes_.end() || !(*at == time))
        return -1;
    return static_cast<int>(at - heldTimes_.begin());
}

// A live track never substitutes a neighbouring held value: a time that is not held goes to the
// source.
void ParamTrack::Read(float time, ParamValue& value) const {
    if (!live_)
        LoadParamSample(samples_, kind_, ParamSampleIndex(samples_, time, false), value);
    else if (const int k = HeldIndex(time); k >= 0)
        LoadParamSample(held_, kind_, k, value);
    else
        ReadExact(time, value);
}

// A live track needs no blending, since Read asks for the value at the exact time.
void ParamTrack::ReadInterpolated(float time, ParamValue& value) const {
    if (!live_)
        LoadInterpolatedParamSample(samples_, kind_, time, value);
    else
        Read(time, value);
}

// Goes to the source even when the time is held. A source without an owner is read with null
// global data.
void ParamTrack::ReadExact(float time, ParamValue& value) const {
    source_->ReadLiveInto(time, source_->owner != nullptr ? source_->owner->globalData : nullptr, value);
}
