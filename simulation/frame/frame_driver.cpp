#include "simulation/frame/frame_driver.h"

#include <atomic>

#include "simulation/SimInfo.h"

namespace particles {
namespace {
std::atomic<frame_test_hook> g_frame_test_hook{nullptr};
}

void set_frame_test_hook(frame_test_hook hook) {
    g_frame_test_hook.store(hook);
}

} // namespace particles

int GetSimulationStateForTime(SimInfo& info, float time) {
    SimRenderData& render = info.render_data;
    if (render.frame_rate == 0.0f)
        return 2;
    if (particles::frame_test_hook hook = particles::g_frame_test_hook.load())
        hook(info, time);
    return 0;
}

int PrepareSimulationStateForTime(SimInfo&, float) {
    return 0;
}
