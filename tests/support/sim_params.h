#pragma once

// Controls parameters without a host for simulation tests: a pool that owns parameters holding a
// fixed value, or a value that a function of time writes on every read (an animated parameter).

#include <functional>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"

namespace test_support {

// An animated parameter: every read calls `at(param, time)`, which sets the stored value.
class TimedParam : public ExternalParam {
public:
    explicit TimedParam(std::function<void(ExternalParam&, float)> at_)
        : ExternalParam(nullptr, 1), at(std::move(at_)) {
        cache.varies = 1;
    }
    void GetValue(float time, KM_GlobalData*) override { at(*this, time); }
    void GetValue(float time, KM_GlobalData*, bool) override { at(*this, time); }

    std::function<void(ExternalParam&, float)> at;
};

class SimParamPool {
public:
    ExternalParam* Number(float v) {
        ExternalParam* p = Fixed(kExternalNumber);
        p->number = v;
        return p;
    }
    ExternalParam* Popup(int v) {
        ExternalParam* p = Fixed(kExternalPopup);
        p->popup = v;
        return p;
    }
    ExternalParam* Checkbox(bool v) {
        ExternalParam* p = Fixed(kExternalCheckbox);
        p->checkbox = v ? 1 : 0;
        return p;
    }
    ExternalParam* Point(float x, float y) {
        ExternalParam* p = Fixed(kExternalPoint2D);
        p->point[0] = x;
        p->point[1] = y;
        return p;
    }
    // Stored as the host keeps it: red, green, blue, alpha.
    ExternalParam* Colour(float r, float g, float b, float a = 1.0f) {
        ExternalParam* p = Fixed(kExternalColour);
        p->colour[0] = r;
        p->colour[1] = g;
        p->colour[2] = b;
        p->colour[3] = a;
        return p;
    }
    ExternalParam* Layer(int id) {
        ExternalParam* p = Fixed(kExternalLayer);
        p->layerID = id;
        return p;
    }
    // A number that is f(time) at every read.
    ExternalParam* NumberOverTime(std::function<float(float)> f) {
        return Timed([f](ExternalParam& p, float t) { p.number = f(t); }, kExternalNumber);
    }
    // A 2D point that is (fx(time), fy(time)) at every read.
    ExternalParam* PointOverTime(std::function<float(float)> fx, std::function<float(float)> fy) {
        return Timed(
            [fx, fy](ExternalParam& p, float t) {
                p.point[0] = fx(t);
                p.point[1] = fy(t);
            },
            kExternalPoint2D);
    }
    ExternalParam* Timed(std::function<void(ExternalParam&, float)> at, std::int32_t kind) {
        auto param = std::make_unique<TimedParam>(std::move(at));
        param->kind = kind;
        ExternalParam* raw = param.get();
        owned_.push_back(std::move(param));
        return raw;
    }

private:
    ExternalParam* Fixed(std::int32_t kind) {
        auto param = std::make_unique<ExternalParam>(nullptr, 1);
        param->kind = kind;
        param->cache.varies = 0;
        ExternalParam* raw = param.get();
        owned_.push_back(std::move(param));
        return raw;
    }

    std::vector<std::unique_ptr<ExternalParam>> owned_;
};

} // namespace test_support
