#pragma once

// Worker threads whose host calls are made on the thread that started them. The starting thread
// launches workers and then sits in wait(), carrying out the jobs the workers hand it
// (run_in_main_thread) until every worker has ended and been joined.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "simulation/stepping/worker_count.h"

namespace particles {

namespace stupid {

// Readiness without a value: set once by the thread that ran the job, waited for by any thread.
struct promise_impl {
    std::mutex mutex;
    std::condition_variable condition;
    std::uint8_t ready = 0;

    // Marks the promise ready and wakes every waiter.
    void set_ready();
};

// A shared view of one promise; copies share it. A future without a promise is ready.
class future {
public:
    future() = default;
    explicit future(std::shared_ptr<promise_impl> promise);

    // Blocks until the promise is ready.
    void wait() const;
    bool ready() const;

private:
    std::shared_ptr<promise_impl> promise_;
};

} // namespace stupid

// One manager per software render. launch() and wait() are called by one thread, the starting
// thread; run_in_main_thread(), abort() and aborted() by any thread.
//
// Failures: an exception leaving a worker's job, or a job run by the starting thread, is recorded
// (the first one is kept) and sets the aborted flag so that the other workers stop early. A job
// that throws still has its promise set, so no worker is left waiting. wait() rethrows the first
// recorded failure only after every worker has ended. The destructor never leaves a thread
// running: when workers are still there (wait() was not called, or the starting thread left
// early) it sets the aborted flag and carries out their jobs until they have all been joined.
class thread_manager {
public:
    struct impl;

    thread_manager();
    ~thread_manager();
    thread_manager(const thread_manager&) = delete;
    thread_manager& operator=(const thread_manager&) = delete;

    // Sets the aborted flag; it is never cleared. Workers poll aborted() and end early.
    void abort();
    bool aborted() const;

    // Starts a worker running `job`. Throws std::system_error when no thread can be started.
    void launch(std::function<void()> job);

    // Runs queued jobs on the calling thread, in queue order, until every launched worker has
    // ended and no job is left; then rethrows the first recorded failure, if any.
    void wait();

    // Queues `job` for the thread in wait(); the future becomes ready once the job has run (or
    // thrown). A job queued before wait() is entered waits in the queue until then.
    stupid::future run_in_main_thread(std::function<void()> job);

private:
    std::unique_ptr<impl> impl_;
};

} // namespace particles
