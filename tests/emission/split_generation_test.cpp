// The worker split on its own, with parts that stand in for bundle runs: how sub-steps are cut into
// chunks, that the chunks' births reach the list in sub-step order whatever part made them, and that
// a part's error ends the run and reaches the caller.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "simulation/SimInfo.h"
#include "simulation/stepping/split_generation.h"

namespace {

using particles::split_part;
using particles::split_plan;
using particles::split_share;

// A part whose sub-step i makes steps[i] particles, each marked with its sub-step and its rank in it.
// Sub-steps it skips make none; `fail_at` throws when the part generates that sub-step.
class counting_part final : public split_part {
public:
    counting_part(split_share& share, const std::vector<std::size_t>& steps, std::int64_t fail_at)
        : share_(share), steps_(steps), fail_at_(fail_at) {}

    bool stopped() const override { return share_.stopped(); }

    void skip_to(std::int64_t end) override {
        if (next_ < end)
            next_ = end;
    }

    void generate_to(std::int64_t end, std::vector<particle_info>& list, std::size_t) override {
        for (; next_ < end && !stopped(); ++next_) {
            if (next_ == fail_at_)
                throw std::runtime_error("part failed");
            for (std::size_t k = 0; k < steps_[static_cast<std::size_t>(next_)]; ++k) {
                particle_info p;
                p.age = static_cast<double>(next_);
                p.size = static_cast<float>(k);
                list.push_back(p);
            }
            share_.count_made(steps_[static_cast<std::size_t>(next_)]);
        }
    }

private:
    split_share& share_;
    const std::vector<std::size_t>& steps_;
    std::int64_t fail_at_;
    std::int64_t next_ = 0;
};

std::size_t sum(const std::vector<std::size_t>& steps) {
    std::size_t total = 0;
    for (const std::size_t n : steps)
        total += n;
    return total;
}

TEST(SplitGeneration, ChunksCoverEverySubStepOnceWithAboutEqualInstances) {
    const std::vector<std::size_t> ones(300, 1);
    const std::vector<std::size_t> front_loaded{5, 0, 0, 0};
    const std::vector<std::size_t> quiet_tail{0, 0, 400, 0, 0};
    const struct {
        const char* name;
        const std::vector<std::size_t>& steps;
        int workers;
        std::size_t chunks;
        int parts;
    } cases[] = {
        // 128 chunks wanted: two sub-steps of one instance each reach the target of 2.
        {"even", ones, 2, 150, 2},
        // 16 chunks per worker beyond 8 workers: 300 / 160 gives a target of 1.
        {"many workers", ones, 10, 300, 10},
        // A chunk closes once it reaches the target; the last sub-step closes the last one.
        {"front loaded", front_loaded, 4, 2, 2},
        {"quiet tail", quiet_tail, 3, 2, 2},
    };
    for (const auto& c : cases) {
        const split_plan plan = particles::plan_split(c.steps, sum(c.steps), c.workers);
        EXPECT_EQ(plan.chunks.size(), c.chunks) << c.name;
        EXPECT_EQ(plan.parts, c.parts) << c.name;
        std::int64_t next = 0;
        std::size_t instances = 0;
        for (const particles::split_chunk& chunk : plan.chunks) {
            EXPECT_EQ(chunk.first, next) << c.name;
            EXPECT_LT(chunk.first, chunk.end) << c.name;
            std::size_t in_chunk = 0;
            for (std::int64_t i = chunk.first; i < chunk.end; ++i)
                in_chunk += c.steps[static_cast<std::size_t>(i)];
            EXPECT_EQ(chunk.instances, in_chunk) << c.name;
            instances += chunk.instances;
            next = chunk.end;
        }
        EXPECT_EQ(next, static_cast<std::int64_t>(c.steps.size())) << c.name;
        EXPECT_EQ(instances, sum(c.steps)) << c.name;
    }
}

TEST(SplitGeneration, ChunksReachTheListInSubStepOrderAfterWhatItHeld) {
    std::vector<std::size_t> steps;
    for (std::size_t i = 0; i < 400; ++i)
        steps.push_back((i * 7) % 5);
    SimRenderData render{};
    for (const int workers : {1, 2, 3, 8}) {
        particle_info held;
        held.age = -1.0;
        std::vector<particle_info> out{held};
        // Reserved, the parts fault in the pages the chunks are appended to, the held particle's
        // among them.
        if (workers != 2)
            out.reserve(sum(steps) + 1);
        bool abort = false;
        particles::run_split(
            particles::plan_split(steps, sum(steps), workers), out,
            [&](split_share& share) { return std::make_unique<counting_part>(share, steps, -1); }, render,
            abort);
        EXPECT_FALSE(abort) << workers;
        ASSERT_EQ(out.size(), sum(steps) + 1) << workers;
        EXPECT_EQ(out[0].age, -1.0) << workers;
        std::size_t at = 1;
        for (std::size_t i = 0; i < steps.size(); ++i)
            for (std::size_t k = 0; k < steps[i]; ++k, ++at) {
                ASSERT_EQ(out[at].age, static_cast<double>(i)) << workers << " particle " << at;
                ASSERT_EQ(out[at].size, static_cast<float>(k)) << workers << " particle " << at;
            }
    }
}

TEST(SplitGeneration, APartsErrorEndsTheRunAndReachesTheCaller) {
    const std::vector<std::size_t> steps(200, 3);
    SimRenderData render{};
    for (const int workers : {1, 4}) {
        std::vector<particle_info> out;
        bool abort = false;
        EXPECT_THROW(
            particles::run_split(
                particles::plan_split(steps, sum(steps), workers), out,
                [&](split_share& share) { return std::make_unique<counting_part>(share, steps, 150); },
                render, abort),
            std::runtime_error)
            << workers;
        // Only whole chunks before the failing sub-step were appended, in order.
        EXPECT_LE(out.size(), 150u * 3u) << workers;
        for (std::size_t k = 0; k < out.size(); ++k)
            ASSERT_EQ(out[k].age, static_cast<double>(k / 3)) << workers << " particle " << k;
    }
}

} // namespace
