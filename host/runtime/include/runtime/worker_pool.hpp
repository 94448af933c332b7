#pragma once

#include <functional>

namespace runtime {

// Runs tasks off the UI thread.
class WorkerPool {
  public:
    virtual ~WorkerPool() = default;
    virtual void spawn(std::function<void()> task) = 0;
};

} // namespace runtime
