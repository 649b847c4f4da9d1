/*
 * Passes tasks between threads, with one mutex over all the state. The waker runs while that mutex
 * is held, so it must not call back into the queue.
 */
#include "uiQueue.hpp"

#include <utility>

namespace toolkit {

void UiQueue::setWaker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

void UiQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    tasks_.push_back(std::move(task));
    posted_.notify_all();
    // Under the lock so that close() cannot finish while the waker still runs.
    if (waker_) waker_();
}

std::size_t UiQueue::runPending() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        // Leaves tasks_ empty, so what a running task posts waits for the next call.
        ready.swap(tasks_);
    }
    for (auto& task : ready) task();
    return ready.size();
}

bool UiQueue::waitForTask(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] { return !tasks_.empty(); });
}

void UiQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waker_ = nullptr;
    // Waiting tasks are dropped without running; those runPending has already swapped out still
    // run.
    tasks_.clear();
}

}  // namespace toolkit
