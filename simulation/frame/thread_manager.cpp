#include "simulation/frame/thread_manager.h"

#include <exception>
#include <list>
#include <map>
#include <thread>
#include <utility>

namespace particles {

namespace stupid {

void promise_impl::set_ready() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready = 1;
    }
    condition.notify_all();
}

future::future(std::shared_ptr<promise_impl> promise) : promise_(std::move(promise)) {}

void future::wait() const {
    if (!promise_)
        return;
    std::unique_lock<std::mutex> lock(promise_->mutex);
    promise_->condition.wait(lock, [this] { return promise_->ready != 0; });
}

bool future::ready() const {
    if (!promise_)
        return true;
    std::lock_guard<std::mutex> lock(promise_->mutex);
    return promise_->ready != 0;
}

} // namespace stupid

struct thread_manager::impl {
    struct queue_item {
        std::function<void()> job;
        std::shared_ptr<stupid::promise_impl> promise;
    };
    // A list, so that a worker's removal item, made when it was launched, joins the queue by a
    // splice that cannot fail for want of memory.
    using queue_type = std::list<queue_item>;

    std::uint8_t aborted = 0;
    std::int32_t next_thread_id = 0;
    std::mutex mutex; // guards aborted, queue and failure
    std::condition_variable queue_condition;
    queue_type queue;
    std::map<int, std::thread> threads; // starting thread only
    std::exception_ptr failure;         // the first failure of a worker or a job

    void record_failure(std::exception_ptr e) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure)
            failure = std::move(e);
        aborted = 1;
    }

    void append(queue_type& items) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.splice(queue.end(), items);
        }
        queue_condition.notify_one();
    }

    stupid::future run_in_main_thread(std::function<void()> job) {
        queue_type item;
        item.push_back({std::move(job), std::make_shared<stupid::promise_impl>()});
        stupid::future result(item.back().promise);
        append(item);
        return result;
    }

    // Runs on the starting thread: joins worker `id`, which queued this as its last act.
    void remove_thread(int id) {
        const auto it = threads.find(id);
        if (it == threads.end())
            return;
        std::thread thread = std::move(it->second);
        threads.erase(it);
        if (thread.joinable())
            thread.join();
    }

    static void worker_body(impl* self, const std::function<void()>& job, queue_type& removal) {
        try {
            job();
        } catch (...) {
            self->record_failure(std::current_exception());
        }
        self->append(removal);
    }

    void launch(std::function<void()> job) {
        const int id = next_thread_id++;
        queue_type removal;
        removal.push_back({[this, id] { remove_thread(id); }, std::make_shared<stupid::promise_impl>()});
        // The entry exists before the thread starts, so no running thread is ever left without
        // its table entry.
        const auto entry = threads.emplace(id, std::thread()).first;
        try {
            entry->second =
                std::thread([this](std::function<void()> f, queue_type r) { worker_body(this, f, r); },
                            std::move(job), std::move(removal));
        } catch (...) {
            threads.erase(entry);
            throw;
        }
    }

    // Carries out queued jobs until no worker is left and the queue is empty.
    void serve() {
        for (;;) {
            queue_type batch;
            {
                std::unique_lock<std::mutex> lock(mutex);
                while (queue.empty()) {
                    if (threads.empty())
                        return;
                    queue_condition.wait(lock);
                }
                batch.swap(queue);
            }
            for (queue_item& item : batch) {
                try {
                    item.job();
                } catch (...) {
                    record_failure(std::current_exception());
                }
                item.promise->set_ready();
            }
        }
    }

    std::exception_ptr take_failure() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(failure, nullptr);
    }
};

thread_manager::thread_manager() : impl_(std::make_unique<impl>()) {}

thread_manager::~thread_manager() {
    // Workers still running may be waiting for their jobs: serve them (job failures are recorded,
    // not thrown) until every one has been joined.
    if (!impl_->threads.empty()) {
        abort();
        impl_->serve();
    }
    // Jobs queued with no worker left are not run; their promises are set so that nobody waits
    // on them for ever.
    for (impl::queue_item& item : impl_->queue)
        item.promise->set_ready();
}

void thread_manager::abort() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->aborted = 1;
}

bool thread_manager::aborted() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->aborted != 0;
}

void thread_manager::launch(std::function<void()> job) {
    impl_->launch(std::move(job));
}

void thread_manager::wait() {
    impl_->serve();
    if (std::exception_ptr failure = impl_->take_failure())
        std::rethrow_exception(failure);
}

stupid::future thread_manager::run_in_main_thread(std::function<void()> job) {
    return impl_->run_in_main_thread(std::move(job));
}

} // namespace particles
