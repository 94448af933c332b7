#include "runtime/backend/thread_pool.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace runtime {
namespace {

using namespace std::chrono_literals;

// A task still running on one worker while the other worker runs out of work: only once it has
// finished, and let go of what it captured, is the pool drained.
TEST(ThreadPool, CallsTheDrainCallbackOnlyOnceEveryEarlierTaskHasFinished) {
    ThreadPool pool(2);
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    std::atomic<int> finished = 0;
    auto captured = std::make_shared<int>(0);
    pool.spawn([held, &finished, captured] {
        held.wait();
        ++finished;
    });
    for (int i = 0; i < 5; ++i) {
        pool.spawn([&finished] { ++finished; });
    }

    struct Seen {
        int finished;
        std::size_t unfinished;
        long captures;
    };
    std::promise<Seen> drained;
    pool.when_drained([&] {
        drained.set_value({finished, pool.unfinished(), captured.use_count()});
    });
    auto seen = drained.get_future();
    // Not a measurement: only a pause in which a barrier that did not wait would have been passed.
    EXPECT_EQ(seen.wait_for(300ms), std::future_status::timeout);
    release.set_value();

    const Seen at_drain = seen.get();
    EXPECT_EQ(at_drain.finished, 6);
    EXPECT_EQ(at_drain.unfinished, 0U);
    EXPECT_EQ(at_drain.captures, 1) << "a finished task still held what it captured";
}

} // namespace
} // namespace runtime
