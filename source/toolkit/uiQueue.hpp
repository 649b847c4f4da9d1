// Functions waiting to run on the UI thread. Any thread may post; the UI thread
// swaps the list out under the lock and runs it unlocked, so a task may post more.
// Once closed (the window is gone) posts are dropped, so a late background task
// never reaches freed widgets or a terminated window system.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace toolkit {

class UiQueue {
public:
    // Called, under the queue's lock, after each post: wakes a sleeping event loop.
    void setWaker(std::function<void()> waker);

    void post(std::function<void()> task);

    // Runs what was posted before the call; returns how many tasks ran.
    std::size_t runPending();

    // Blocks until a task is waiting or the timeout passes; true when one is waiting.
    bool waitForTask(std::chrono::milliseconds timeout);

    void close();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<std::function<void()>> tasks_;
    std::function<void()> waker_;
    bool closed_ = false;
};

}  // namespace toolkit
