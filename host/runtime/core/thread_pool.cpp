#include "runtime/backend/thread_pool.hpp"

#include "runtime/thread_name.hpp"

#include <memory>

namespace runtime {

namespace {

// One part per worker. A worker holding a part takes no other task, and tasks are taken in the
// order they were spawned, so when the last part is taken every earlier task has finished.
class DrainBarrier {
  public:
    DrainBarrier(std::size_t parts, std::function<void()> done)
        : waiting_(parts), done_(std::move(done)) {}

    void arrive() {
        std::unique_lock lock(mutex_);
        if (--waiting_ > 0) {
            all_arrived_.wait(lock, [this] { return waiting_ == 0; });
            return;
        }
        lock.unlock();
        done_();
        all_arrived_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable all_arrived_;
    std::size_t waiting_;
    std::function<void()> done_;
};

// The pools that exist, for end_process. Never destroyed: a pool may end after the static
// destructors have run.
struct Pools {
    std::mutex lock;
    std::vector<ThreadPool*> all;
};

Pools& pools() {
    static auto* const existing = new Pools;
    return *existing;
}

} // namespace

ThreadPool::ThreadPool(unsigned thread_count) {
    threads_.reserve(thread_count);
    for (unsigned i = 0; i < thread_count; ++i) {
        threads_.emplace_back([this] { work(); });
    }
    auto& existing = pools();
    const std::lock_guard lock(existing.lock);
    existing.all.push_back(this);
}

ThreadPool::~ThreadPool() {
    {
        auto& existing = pools();
        const std::lock_guard lock(existing.lock);
        std::erase(existing.all, this);
    }
    finish();
}

void ThreadPool::finish() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A task that ends the process from a worker cannot wait for its own thread.
    const auto self = std::this_thread::get_id();
    for (auto& thread : threads_) {
        if (thread.joinable() && thread.get_id() != self) {
            thread.join();
        }
    }
}

void ThreadPool::finish_every_pool() {
    auto& existing = pools();
    // Held throughout, so that no pool is destroyed while it is being finished.
    const std::lock_guard lock(existing.lock);
    for (ThreadPool* pool : existing.all) {
        pool->finish();
    }
}

void ThreadPool::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back({std::move(task), true});
        ++unfinished_;
    }
    wake_.notify_one();
}

void ThreadPool::when_drained(std::function<void()> done) {
    auto barrier = std::make_shared<DrainBarrier>(threads_.size(), std::move(done));
    {
        std::lock_guard lock(mutex_);
        for (std::size_t part = 0; part < threads_.size(); ++part) {
            tasks_.push_back({[barrier] { barrier->arrive(); }, false});
        }
    }
    wake_.notify_all();
}

std::size_t ThreadPool::unfinished() const {
    std::lock_guard lock(mutex_);
    return unfinished_;
}

void ThreadPool::work() {
    // So that a fatal error raised in a task says where it came from.
    name_this_thread("worker");
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task.run();
        // What the task captured (a reply route, say) goes before the task counts as finished.
        task.run = nullptr;
        if (task.counted) {
            std::lock_guard lock(mutex_);
            --unfinished_;
        }
    }
}

} // namespace runtime
