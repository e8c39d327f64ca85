#include "framework/threads/GR_Multithread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Records every call of a task.
struct Recorder {
    std::mutex mutex;
    std::vector<int> hits;     // per iteration
    std::vector<int> workerOf; // per iteration
    // Per worker index: the first task that ran on the worker's thread. A thread-local marker, not a
    // thread ID, which a new thread may get again once an old one has ended.
    std::map<int, const Recorder*> threadsFirstTask;
    int badCount = 0;

    explicit Recorder(int n)
        : hits(static_cast<std::size_t>(n), 0), workerOf(static_cast<std::size_t>(n), -1) {}

    static void Task(void* data, std::int32_t worker, std::int32_t i, std::int32_t n) {
        auto* self = static_cast<Recorder*>(data);
        const std::lock_guard<std::mutex> lock(self->mutex);
        if (n != static_cast<int>(self->hits.size())) {
            ++self->badCount;
        }
        ++self->hits[static_cast<std::size_t>(i)];
        self->workerOf[static_cast<std::size_t>(i)] = worker;
        thread_local const Recorder* firstTaskOnThisThread = nullptr;
        if (firstTaskOnThisThread == nullptr) {
            firstTaskOnThisThread = self;
        }
        self->threadsFirstTask[worker] = firstTaskOnThisThread;
    }

    void ExpectEachOnce() const {
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i], 1) << "iteration " << i;
        }
        EXPECT_EQ(badCount, 0);
    }
};

TEST(MultithreadRules, ThreadCount) {
    struct Case {
        int hardware, n, want;
    };
    const Case cases[] = {{8, 3, 3}, {8, 100, 8}, {8, 0, 8}, {0, 0, 8},
                          {0, 5, 5}, {0, 100, 8}, {4, 0, 4}, {1, 9, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(GR_Multithread::ThreadCountFor(c.hardware, c.n), c.want) << c.hardware << " " << c.n;
    }
}

TEST(MultithreadRules, StaticChunks) {
    const int want[4][2] = {{0, 3}, {3, 6}, {6, 8}, {8, 10}};
    for (int i = 0; i < 4; ++i) {
        std::int32_t start = -1, end = -1;
        GR_Multithread::StaticChunk(10, 4, i, start, end);
        EXPECT_EQ(start, want[i][0]) << i;
        EXPECT_EQ(end, want[i][1]) << i;
    }
    // Chunks tile 0..n for other shapes too.
    for (int n = 1; n < 40; ++n) {
        for (int fired = 1; fired <= n && fired < 12; ++fired) {
            std::int32_t expected = 0;
            for (int i = 0; i < fired; ++i) {
                std::int32_t start, end;
                GR_Multithread::StaticChunk(n, fired, i, start, end);
                ASSERT_EQ(start, expected);
                ASSERT_GE(end - start, n / fired);
                ASSERT_LE(end - start, n / fired + 1);
                expected = end;
            }
            ASSERT_EQ(expected, n);
        }
    }
}

TEST(Multithread, SetupMakesOneWorkerPerHardwareThread) {
    GR_Multithread pool(true, true);
    EXPECT_EQ(pool.threadCount(), GR_Multithread::ThreadCountFor(GR_Multithread::HardwareConcurrency(), 0));
    for (int i = 0; i < pool.threadCount(); ++i) {
        EXPECT_FALSE(pool.worker(i)->HasThread());
    }
}

TEST(Multithread, DynamicSplitRunsEachIndexOnce) {
    for (const int n : {1, 3, 7, 100, 1000}) {
        SCOPED_TRACE(n);
        Recorder rec(n);
        GR_MultithreadTask(n, &Recorder::Task, &rec);
        rec.ExpectEachOnce();
        const int fired =
            std::min(n, GR_Multithread::ThreadCountFor(GR_Multithread::HardwareConcurrency(), 0));
        for (const int w : rec.workerOf) {
            EXPECT_GE(w, 0);
            EXPECT_LT(w, fired);
        }
    }
}

TEST(Multithread, StaticSplitGivesEachWorkerItsChunk) {
    const int n = 37;
    Recorder rec(n);
    GR_Multithread pool(true, true);
    pool.SetTask(n, &Recorder::Task, &rec, true);
    rec.ExpectEachOnce();
    const int fired = pool.firedCount();
    EXPECT_EQ(fired, std::min(n, pool.threadCount()));
    for (int i = 0; i < n; ++i) {
        const int w = rec.workerOf[static_cast<std::size_t>(i)];
        std::int32_t start, end;
        GR_Multithread::StaticChunk(n, fired, w, start, end);
        EXPECT_GE(i, start);
        EXPECT_LT(i, end);
    }
}

TEST(Multithread, KeepAlivePoolReusesItsWorkers) {
    GR_Multithread pool(true, true);
    Recorder first(64), second(64);
    pool.SetTask(64, &Recorder::Task, &first, true);
    EXPECT_TRUE(pool.completed());
    // Parked, not ended.
    for (int i = 0; i < pool.firedCount(); ++i) {
        EXPECT_TRUE(pool.worker(i)->HasThread());
        EXPECT_TRUE(pool.worker(i)->IsPaused());
    }
    pool.SetTask(64, &Recorder::Task, &second, true);
    first.ExpectEachOnce();
    second.ExpectEachOnce();
    ASSERT_FALSE(second.threadsFirstTask.empty());
    for (const auto& [worker, firstTask] : second.threadsFirstTask) {
        EXPECT_EQ(firstTask, &first) << "worker " << worker << " got a new thread";
    }
    pool.KillThreads(); // resumes and joins the parked workers
    EXPECT_EQ(pool.threadCount(), 0);
}

TEST(Multithread, NoWaitPoolCompletesOnWaitForCompletion) {
    GR_Multithread pool(false, true);
    for (int round = 0; round < 20; ++round) {
        Recorder rec(200);
        pool.SetTask(200, &Recorder::Task, &rec);
        pool.WaitForCompletion();
        EXPECT_TRUE(pool.completed());
        rec.ExpectEachOnce();
    }
    // Firing again without waiting first still runs every index of both tasks.
    Recorder a(100), b(100);
    pool.SetTask(100, &Recorder::Task, &a);
    pool.SetTask(100, &Recorder::Task, &b);
    pool.WaitForCompletion();
    a.ExpectEachOnce();
    b.ExpectEachOnce();
}

TEST(Multithread, OneShotFormsEndTheirThreads) {
    Recorder rec(50);
    GR_Multithread pool(50, &Recorder::Task, &rec);
    rec.ExpectEachOnce();
    EXPECT_EQ(pool.threadCount(), 0);

    // Without the wait flag and without keep-alive the task still runs to the end.
    GR_Multithread noWait(false, false);
    Recorder rec2(500);
    noWait.SetTask(500, &Recorder::Task, &rec2);
    rec2.ExpectEachOnce();
    // A killed pool sets itself up again for the next task.
    Recorder rec3(20);
    noWait.SetTask(20, &Recorder::Task, &rec3);
    rec3.ExpectEachOnce();
}

TEST(Multithread, ZeroIterationsRunNothing) {
    Recorder rec(0);
    int calls = 0;
    GR_MultithreadTask(
        0, [](void* d, std::int32_t, std::int32_t, std::int32_t) { ++*static_cast<int*>(d); }, &calls);
    EXPECT_EQ(calls, 0);
    GR_Multithread pool(true, true);
    pool.SetTask(0, &Recorder::Task, &rec);
    EXPECT_EQ(pool.firedCount(), 0);
    EXPECT_FALSE(pool.worker(0)->HasThread());
}

TEST(Multithread, TaskExceptionReachesTheCaller) {
    const auto throwing = [](void*, std::int32_t, std::int32_t i, std::int32_t) {
        if (i == 5) {
            throw std::runtime_error("row 5");
        }
    };
    EXPECT_THROW(GR_MultithreadTask(10, throwing, nullptr), std::runtime_error);
    GR_Multithread pool(true, true);
    EXPECT_THROW(pool.SetTask(10, throwing, nullptr), std::runtime_error);
    // The pool stays usable.
    Recorder rec(30);
    pool.SetTask(30, &Recorder::Task, &rec);
    rec.ExpectEachOnce();
}

TEST(Multithread, ThreadWaitOnItselfReturns) {
    struct SelfJoiner : GR_Thread {
        std::atomic<bool> started{false};
        std::atomic<bool> done{false};
        void Bind() override {
            thread_ = std::make_unique<std::thread>([this] {
                while (!started) {
                    std::this_thread::yield();
                }
                Wait();
                done = true;
            });
            started = true;
        }
    };
    SelfJoiner t;
    t.Launch();
    t.Wait();
    EXPECT_TRUE(t.done);
    t.Kill();
    EXPECT_FALSE(t.HasThread());
}

} // namespace
