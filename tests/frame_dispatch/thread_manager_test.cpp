// The worker-thread manager: jobs handed to the starting thread, joining, abort, failures and the
// destructor's clean-up. Nothing here is timed: every wait is on an event the test arranges.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "simulation/frame/thread_manager.h"

namespace {

using particles::thread_manager;

TEST(ThreadManager, WaitWithNothingLaunchedOrQueuedReturns) {
    thread_manager manager;
    manager.wait();
    manager.wait();
    EXPECT_FALSE(manager.aborted());
}

TEST(ThreadManager, FutureBecomesReadyOnlyOnceItsJobHasRun) {
    thread_manager manager;
    bool ran = false;
    const particles::stupid::future f = manager.run_in_main_thread([&] { ran = true; });
    const particles::stupid::future copy = f;
    EXPECT_FALSE(f.ready());
    EXPECT_FALSE(ran);
    manager.wait();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(f.ready());
    EXPECT_TRUE(copy.ready());
    copy.wait();
    EXPECT_TRUE(particles::stupid::future().ready());
}

// Jobs queued by the starting thread and by workers all run on the starting thread; the starting
// thread's own jobs, queued before the workers start, run first and in queue order, and every
// worker that waits for its job's future continues.
TEST(ThreadManager, JobsRunOnTheStartingThreadInQueueOrder) {
    for (const int workers : {1, 2, 8}) {
        SCOPED_TRACE(workers);
        thread_manager manager;
        const std::thread::id starting = std::this_thread::get_id();
        std::vector<std::string> log; // written by the starting thread only
        std::vector<std::thread::id> job_threads;
        for (int i = 0; i < 5; ++i)
            manager.run_in_main_thread([&, i] {
                log.push_back(std::to_string(i));
                job_threads.push_back(std::this_thread::get_id());
            });
        std::vector<char> continued(workers, 0);
        for (int w = 0; w < workers; ++w)
            manager.launch([&, w] {
                manager
                    .run_in_main_thread([&, w] {
                        log.push_back(std::string(1, 'w').append(std::to_string(w)));
                        job_threads.push_back(std::this_thread::get_id());
                    })
                    .wait();
                continued[w] = 1;
            });
        manager.wait();

        ASSERT_EQ(log.size(), 5u + workers);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(log[i], std::to_string(i));
        for (const std::thread::id& id : job_threads)
            EXPECT_EQ(id, starting);
        for (int w = 0; w < workers; ++w)
            EXPECT_TRUE(continued[w]) << w;
    }
}

// A job a worker queues as its last act (nobody waits for it) still runs before wait() returns,
// also when that worker was held until the other one had finished its work.
TEST(ThreadManager, LateJobStillRuns) {
    struct Case {
        const char* name;
        bool second_worker;
    };
    for (const Case& c : {Case{"one worker", false}, Case{"held until the other worker finished", true}}) {
        SCOPED_TRACE(c.name);
        thread_manager manager;
        bool late_ran = false;
        std::promise<void> release;
        std::future<void> released = release.get_future();
        if (c.second_worker)
            manager.launch([&] { manager.run_in_main_thread([&] { release.set_value(); }); });
        else
            release.set_value();
        manager.launch([&] {
            released.wait();
            manager.run_in_main_thread([&] { late_ran = true; });
        });
        manager.wait();
        EXPECT_TRUE(late_ran);
    }
}

// An abort set by a job on the starting thread is seen by every later aborted() of every worker.
TEST(ThreadManager, AbortIsSeenByEveryWorker) {
    constexpr int workers = 6;
    thread_manager manager;
    manager.run_in_main_thread([&] { manager.abort(); });
    std::array<char, workers> seen{};
    for (int w = 0; w < workers; ++w)
        manager.launch([&, w] {
            // Queued after the abort job, so it runs after it.
            manager.run_in_main_thread([] {}).wait();
            seen[w] = manager.aborted() ? 1 : 0;
        });
    manager.wait();
    for (int w = 0; w < workers; ++w)
        EXPECT_TRUE(seen[w]) << w;
    EXPECT_TRUE(manager.aborted());
}

// A failure anywhere never leaves a worker waiting; wait() reports the first one after every
// worker has ended, and the other workers are told to stop.
TEST(ThreadManager, FailuresAreReportedAfterEveryWorkerEnded) {
    enum class Where { worker, job, empty_job };
    struct Case {
        const char* name;
        Where where;
    };
    for (const Case& c :
         {Case{"a worker throws", Where::worker}, Case{"a starting-thread job throws", Where::job},
          Case{"a job with nothing to call", Where::empty_job}}) {
        SCOPED_TRACE(c.name);
        thread_manager manager;
        constexpr int waiting_workers = 3;
        std::array<char, waiting_workers> continued{};
        std::array<char, waiting_workers> saw_abort{};
        bool job_after_failure_ran = false;
        // The failing piece is queued first; every other worker waits for a job behind it.
        std::promise<void> failure_queued;
        std::shared_future<void> queued = failure_queued.get_future().share();
        switch (c.where) {
        case Where::worker:
            manager.launch([&] {
                failure_queued.set_value();
                throw std::runtime_error("worker failed");
            });
            break;
        case Where::job:
            manager.run_in_main_thread([] { throw std::runtime_error("job failed"); });
            failure_queued.set_value();
            break;
        case Where::empty_job:
            manager.run_in_main_thread(std::function<void()>());
            failure_queued.set_value();
            break;
        }
        manager.run_in_main_thread([&] { job_after_failure_ran = true; });
        for (int w = 0; w < waiting_workers; ++w)
            manager.launch([&, w] {
                queued.wait();
                manager.run_in_main_thread([] {}).wait();
                continued[w] = 1;
                saw_abort[w] = manager.aborted() ? 1 : 0;
            });

        std::optional<std::string> error;
        try {
            manager.wait();
        } catch (const std::bad_function_call&) {
            error = "bad_function_call";
        } catch (const std::exception& e) {
            error = e.what();
        }
        ASSERT_TRUE(error.has_value());
        switch (c.where) {
        case Where::worker:
            EXPECT_EQ(*error, "worker failed");
            break;
        case Where::job:
            EXPECT_EQ(*error, "job failed");
            break;
        case Where::empty_job:
            EXPECT_EQ(*error, "bad_function_call");
            break;
        }
        EXPECT_TRUE(job_after_failure_ran);
        EXPECT_TRUE(manager.aborted());
        for (int w = 0; w < waiting_workers; ++w) {
            EXPECT_TRUE(continued[w]) << w;
            // A failing job runs before theirs, so they see the abort it set.
            if (c.where != Where::worker) {
                EXPECT_TRUE(saw_abort[w]) << w;
            }
        }
        // The failure was reported once; the manager is empty again.
        EXPECT_NO_THROW(manager.wait());
    }
}

// The destructor never leaves a thread behind: without wait() it aborts, serves the workers' jobs
// until they have ended and joins them.
TEST(ThreadManager, DestructorServesAndJoinsWorkersLeftRunning) {
    bool job_ran = false;
    std::array<char, 3> finished{};
    std::array<char, 3> saw_abort{};
    {
        thread_manager manager;
        for (int w = 0; w < 3; ++w)
            manager.launch([&, w] {
                manager
                    .run_in_main_thread([&, w] {
                        if (w == 0)
                            job_ran = true;
                    })
                    .wait();
                saw_abort[w] = manager.aborted() ? 1 : 0;
                finished[w] = 1;
            });
        // Leaves without wait(), as when the starting thread throws after launching.
    }
    EXPECT_TRUE(job_ran);
    for (int w = 0; w < 3; ++w) {
        EXPECT_TRUE(finished[w]) << w;
        EXPECT_TRUE(saw_abort[w]) << w;
    }
}

TEST(ThreadManager, DestructorWithoutWorkersDropsQueuedJobsAndReleasesTheirWaiters) {
    bool ran = false;
    std::optional<particles::stupid::future> f;
    {
        thread_manager manager;
        f = manager.run_in_main_thread([&] { ran = true; });
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(f->ready());
}

// The worker count: the hardware's unless the environment names a count from 1 to 256.
TEST(RenderWorkerCount, EnvironmentOverridesTheHardwareCount) {
    const char* kVar = "QUORVALE_RENDER_THREADS";
    const char* saved = std::getenv(kVar);
    const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    const unsigned hw = std::thread::hardware_concurrency();
    const int hardware = hw == 0 ? 8 : static_cast<int>(hw);

    struct Case {
        const char* value; // null: unset
        int expected;      // 0: the hardware count
    };
    const Case cases[] = {
        {nullptr, 0}, {"1", 1},  {"3", 3},  {"256", 256}, {"0", 0},   {"257", 0},         {"-2", 0},
        {"", 0},      {"4x", 0}, {" 4", 0}, {"abc", 0},   {"2.5", 0}, {"99999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv(kVar, c.value, 1);
        else
            unsetenv(kVar);
        EXPECT_EQ(particles::render_worker_count(), c.expected ? c.expected : hardware);
    }
    if (restore)
        setenv(kVar, restore->c_str(), 1);
    else
        unsetenv(kVar);
}

} // namespace
