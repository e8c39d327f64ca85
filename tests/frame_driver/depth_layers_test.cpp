// The frame's depth layers through the host layer: the z-buffer layer's frame is checked out for
// the frame, hides the particles behind it, and is given back with everything else the frame took
// from the host.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "nodes/NodeSimRecords.h"
#include "simulation/SimInfo.h"
#include "simulation/frame/frame_driver.h"
#include "simulation/frame/frame_test_seams.h"
#include "tests/render_inputs/render_inputs_fixture.h"

namespace {

// Fixture with one active bundle and a 40 by 20 frame of 8-bit pixels. It takes the place of an
// emitter by handing in two white discs after generation, so a test varies just the layers. The
// two node records are members declared before info, so they outlive the bundle that points to
// them.
class DepthLayers : public render_inputs_test::RenderInputsHost {
protected:
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 20;

    // The base set-up comes first, because it provides the host and the key that the render data
    // below takes over.
    void SetUp() override {
        RenderInputsHost::SetUp();
        in.pica_basicP = h->basicSuite();
        SimRenderData& r = info.render_data;
        r.frame_rate = 25.0f;
        A_Matrix4 camera = kIdentityMatrix4;
        camera.mat[3][0] = kWidth / 2.0;
        camera.mat[3][1] = kHeight / 2.0;
        camera.mat[3][2] = -1000.0;
        r.camera_matrix = camera;
        r.camera_matrices = {camera};
        r.camera_distance = 1000.0f;
        r.plane_height = float(kHeight);
        r.plane_width = float(kWidth);
        pixels.assign(std::size_t(kWidth) * kHeight * 4, 0);
        r.out_width = kWidth;
        r.out_height = kHeight;
        r.out_bits = 8;
        // Rows carry no padding, which lets Drawn index the buffer by width alone.
        r.out_rowbytes = kWidth * 4;
        r.out_data = pixels.data();
        r.key_info = key;
        emitter.active = 1;
        particle.active = 1;
        auto bundle = std::make_unique<SimBundle>();
        bundle->emitter = &emitter;
        bundle->particle = &particle;
        info.bundles.push_back(std::move(bundle));
        // A near disc (depth 50) at x 10 and a far one (depth 200) at x 30.
        particles::frame_test_seams seams;
        seams.after_generation = [](particles::generation_run& run) {
            for (const auto& [x, z] : {std::pair{10, 50.0f}, std::pair{30, 200.0f}}) {
                particle_info p;
                // The position is in output pixels, with half a pixel added to land on a pixel
                // centre: x 10 gives 10.5. The third component is the depth compared with the
                // depth layer.
                p.position = {float(x) + 0.5f, 10.5f, z};
                p.size = 3.0f;
                p.colour = {1.0f, 1.0f, 1.0f, 1.0f};
                p.transfer_mode = 1;
                run.out.push_back(p);
            }
        };
        particles::set_frame_test_seams(seams);
    }
    void TearDown() override {
        // The seams are shared state outside the fixture, so they are emptied before the host goes
        // down and the next test starts without this generation hook.
        particles::set_frame_test_seams({});
        RenderInputsHost::TearDown();
    }

    // Tests the first byte of the pixel. The buffer starts at 0 and the discs are opaque white, so
    // 255 means a disc covers the pixel fully.
    bool Drawn(int x, int y) const { return pixels[(std::size_t(y) * kWidth + x) * 4] == 255; }

    SimEmitterData emitter;
    SimParticleData particle;
    std::vector<unsigned char> pixels;
    SimInfo info;
};

TEST_F(DepthLayers, DepthLayerHidesWhatLiesBehindItAndIsGivenBack) {
    host::Layer* depth = AddSolid("Depth", {1, 1, 1, 1}, kWidth, kHeight); // white: depth at 1 everywhere
    const struct {
        const char* name;
        std::int32_t zbuffer_layer;
        bool valid;
        bool far_drawn;
    } cases[] = {
        {"no depth layer", 0, false, true},
        {"depth layer at 100", depth->id, true, false},
        {"layer not in the composition", depth->id + 1000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(pixels.begin(), pixels.end(), 0);
        SimRenderData& r = info.render_data;
        // Emptied so that the single entry checked below comes from this case and not from the one
        // before.
        r.zbuffer_caches.clear();
        r.obstruction_caches.clear();
        r.zbuffer_layer = c.zbuffer_layer;
        // Black and white map to the same distance, so the layer lies at 100 whatever its
        // brightness: the disc at 50 is in front of it and the one at 200 behind.
        r.z_map_black = 100.0f;
        r.z_map_white = 100.0f;
        h->status_texts.clear();
        EXPECT_EQ(GetSimulationStateForTime(info, 0.0f), 0);
        EXPECT_TRUE(Drawn(10, 10));
        EXPECT_EQ(Drawn(30, 10), c.far_drawn);
        // An entry is made for every case, also without a usable layer; its valid flag tells them
        // apart.
        ASSERT_EQ(r.zbuffer_caches.size(), 1u);
        const TextureCacheData& entry = r.zbuffer_caches[0];
        EXPECT_EQ(entry.valid, c.valid);
        if (c.valid) {
            // Checked out for the frame, given back when it ended.
            EXPECT_EQ(entry.width, kWidth);
            ASSERT_FALSE(entry.worlds.empty());
            // The size stays in the entry after the frame, but the pointers to the host's pixels
            // are cleared, so nothing can read them once they are given back.
            EXPECT_EQ(entry.worlds[0], nullptr);
            EXPECT_EQ(entry.views[0].data, nullptr);
        }
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
        // The count is of generated particles, so the far disc is included even in the case where
        // the depth layer hides it.
        EXPECT_EQ(h->status_texts, std::vector<std::string>{"Quorvale: 2 Particles"});
    }
}

// The obstruction layer follows the same path as the depth layer: its size is recorded, its world
// pointer is cleared at the end, and no suite object stays alive.
TEST_F(DepthLayers, ObstructionLayerIsCheckedOutAndGivenBack) {
    host::Layer* obstruction = AddSolid("Obstruction", {1, 1, 1, 1}, kWidth, kHeight);
    info.render_data.obstruction_layer = obstruction->id;
    EXPECT_EQ(GetSimulationStateForTime(info, 0.0f), 0);
    ASSERT_EQ(info.render_data.obstruction_caches.size(), 1u);
    const TextureCacheData& entry = info.render_data.obstruction_caches[0];
    EXPECT_TRUE(entry.valid);
    EXPECT_EQ(entry.height, kHeight);
    EXPECT_EQ(entry.worlds[0], nullptr);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

} // namespace
