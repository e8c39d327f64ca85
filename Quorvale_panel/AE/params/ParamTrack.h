#pragma once

// A parameter's values over a frame, taken on the command thread before the frame is simulated and
// never changed afterwards, so that reading them at a time writes nothing: no stored value, no linked
// target, no cache.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ExternalParam;

// Samples of one parameter at start + i / rate, i = 0 … count − 1; only the array of the
// parameter's kind is filled (see ExternalParamKind for the width of one sample).
struct ParamSamples {
    std::uint8_t cached = 0;
    float start = 0;
    float end = 0;
    float rate = 0;
    std::int32_t count = 0;
    std::uint8_t varies = 1;
    std::vector<std::uint8_t> bits;
    std::vector<float> floats;
    std::vector<float> points2; // 2 per sample
    std::vector<float> points3; // 3 per sample
    std::vector<std::int32_t> popups;
    std::vector<std::int32_t> layers;
    std::vector<float> colours; // 4 per sample
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<double> matrices; // 16 per sample
};

// One value of a parameter as a read leaves the stored fields. The matrix and the block point at
// the storage they were read from (stored fields, a track's sample, or the copies below for a value
// read from the host).
struct ParamValue {
    std::uint8_t checkbox = 0;
    float number = 0;
    float point[3] = {0, 0, 0};
    std::int32_t popup = 0;
    std::int32_t layerID = 0;
    float colour[4] = {0, 0, 0, 0};
    const double* matrix = nullptr;
    const std::uint8_t* arb = nullptr; // null for an empty block
    std::size_t arbLength = 0;

    double matrixCopy[16] = {};
    std::vector<std::uint8_t> arbCopy;
};

// The sample of `time`: the first for a constant cache or a time at or before the span, the last for
// one at or after it, else the fractional sample position rounded (or, with `floor`, rounded down),
// kept inside the samples.
int ParamSampleIndex(const ParamSamples& samples, float time, bool floor);
// Sample i of the kind's array (i clamped to the samples) over the kind's field of `value`; nothing
// without samples or for a kind without storage.
void LoadParamSample(const ParamSamples& samples, std::int32_t kind, int i, ParamValue& value);
// The samples either side of `time` blended for numbers and points (sample ⌊x⌋ for other kinds);
// the rounded sample at or outside the span, for a constant or a single sample.
void LoadInterpolatedParamSample(const ParamSamples& samples, std::int32_t kind, float time,
                                 ParamValue& value);
// Appends the kind's field of `value` to the kind's array as one more sample; nothing for a block, a
// matrix or an unsupported kind.
void AppendParamSample(ParamSamples& samples, std::int32_t kind, const ParamValue& value);

// The values a simulation reads of one parameter during a frame. A sampled track answers from the
// samples its parameter cached; a live track (an animated parameter the frame does not cache) reads
// the host at the time asked for into the value, storing nothing in the parameter. A live track may
// also hold the host's values at given times, read ahead on the calling thread, so that reads at
// those times call no host. Made by the parameter's sampling step; held by the parameter through a
// shared pointer to const.
class ParamTrack {
public:
    // A sampled track of the samples of `source`'s filled cache (copied), or with `live` a live
    // track. `source` outlives the track: it is the parameter that holds it.
    ParamTrack(ExternalParam& source, bool live);
    // The live track `track` also holding the host's values at `times`, read here (the values it
    // holds already are copied, not read again). A time the host does not answer is not held, nor is
    // any time of a block or matrix parameter (their values are handed out by address).
    ParamTrack(const ParamTrack& track, const std::vector<float>& times);

    bool Live() const { return live_; }
    const ParamSamples& Samples() const { return samples_; }
    // Whether Read and ReadInterpolated answer at every one of the times without calling the host:
    // always for a sampled track; for a live one, when it holds each time.
    bool Holds(const std::vector<float>& times) const;

    // What a read at `time` gives, over `value` (which holds the stored fields): the rounded sample,
    // or the host's value at the time (the one read ahead when the track holds the time).
    void Read(float time, ParamValue& value) const;
    // As Read, blending the samples either side of the time.
    void ReadInterpolated(float time, ParamValue& value) const;
    // The host's value at the time whatever the track holds.
    void ReadExact(float time, ParamValue& value) const;

private:
    // The index of `time` among the times read ahead, or -1.
    int HeldIndex(float time) const;

    ExternalParam* source_;
    std::int32_t kind_;
    bool live_;
    ParamSamples samples_;
    std::vector<float> heldTimes_; // sorted, a live track's times read ahead
    ParamSamples held_;            // their values, sample k of heldTimes_[k]
};
