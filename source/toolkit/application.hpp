// The application: owns the UI-thread queue and starts background tasks.
#pragma once

#include <functional>
#include <memory>

#include "uiQueue.hpp"

namespace toolkit {

class Application {
public:
    Application() : uiQueue_(std::make_shared<UiQueue>()) {}

    // Thread-safe; returns at once.
    void post(std::function<void()> task) { uiQueue_->post(std::move(task)); }

    // Shared, so a background task can hold on to it after the window has closed.
    std::shared_ptr<UiQueue> uiQueue() const { return uiQueue_; }

    // Runs the task on a thread of its own that nobody waits for: closing the
    // window must not wait for a search, and the process ends with it.
    void runInBackground(std::function<void()> task);

private:
    std::shared_ptr<UiQueue> uiQueue_;
};

}  // namespace toolkit
