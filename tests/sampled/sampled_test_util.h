#pragma once

#include <cstdint>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "framework/arb/GRFX_ArbDataHeader.h"

// A flat block holding `payload` under the unique number `uid`.
inline std::vector<std::uint8_t> BlockOf(const std::vector<unsigned char>& payload, std::uint64_t uid,
                                         std::int32_t kind = 0) {
    std::vector<std::uint8_t> block(GRFX_ArbBlockSize(payload.size()));
    GRFX_WriteArbBlock(block.data(), kind, uid, payload.data(), payload.size());
    return block;
}

// A parameter without a host: its stored value is set by the test, and every read is counted.
class CountingParam : public ExternalParam {
public:
    explicit CountingParam(PF_ParamIndex index = 1, bool animated = false) : ExternalParam(nullptr, index) {
        cache.varies = animated ? 1 : 0;
    }
    void GetValue(float time, KM_GlobalData*) override {
        ++reads;
        lastTime = time;
    }
    void GetValue(float time, KM_GlobalData*, bool interpolate) override {
        ++(interpolate ? interpolatedReads : exactReads);
        lastTime = time;
    }
    int reads = 0;
    int interpolatedReads = 0;
    int exactReads = 0;
    float lastTime = -1;
};
