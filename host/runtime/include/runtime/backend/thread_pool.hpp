#pragma once

#include "runtime/worker_pool.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace runtime {

// A fixed set of worker threads, each named "worker" (thread_name.hpp), that run tasks in the
// order they were spawned. Every pool that exists is finished by end_process before the process
// ends.
class ThreadPool final : public WorkerPool {
  public:
    explicit ThreadPool(unsigned thread_count);
    // Finishes the pool.
    ~ThreadPool() override;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void spawn(std::function<void()> task) override;

    // Calls `done` on a worker once every task spawned before has finished and let go of
    // everything it held.
    void when_drained(std::function<void()> done);
    // Tasks spawned and not yet finished, whether queued or running.
    [[nodiscard]] std::size_t unfinished() const;

    // Lets every task spawned so far, and every task those spawn, finish, then ends the workers
    // and waits for them, all but the calling thread when it is one of them. A task spawned
    // afterwards is never run.
    void finish();
    // finish() for every pool that exists, one after the other; a pool made or destroyed
    // meanwhile waits for it. For end_process.
    static void finish_every_pool();

  private:
    struct Task {
        std::function<void()> run;
        bool counted; // false for the parts of a drain barrier
    };

    void work();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::size_t unfinished_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace runtime
