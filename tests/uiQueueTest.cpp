// The UI-thread queue: posts from other threads arrive in order, run on the
// thread that drains the queue, and stop arriving once the queue is closed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "toolkit/uiQueue.hpp"

namespace {

using namespace std::chrono_literals;

// Two threads post 1000 tasks each while this thread drains. Order is checked per poster, since
// the two streams may mix in any way.
TEST(UiQueue, RunsPostsFromOtherThreadsOnTheDrainingThreadInOrder) {
    toolkit::UiQueue queue;
    // Atomic because the waker is called from both posting threads.
    std::atomic<int> wakeUps = 0;
    queue.setWaker([&] { ++wakeUps; });

    constexpr int postsPerThread = 1000;
    // Only the tasks write to seen and ranOn, and they run on the draining thread, so neither
    // needs a lock.
    std::vector<std::vector<int>> seen(2);
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread> posters;
    for (int poster = 0; poster < 2; ++poster)
        posters.emplace_back([&, poster] {
            for (int i = 0; i < postsPerThread; ++i)
                queue.post([&, poster, i] {
                    seen[static_cast<std::size_t>(poster)].push_back(i);
                    ranOn.push_back(std::this_thread::get_id());
                });
        });

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (seen[0].size() + seen[1].size() < 2 * postsPerThread &&
           std::chrono::steady_clock::now() < deadline) {
        queue.waitForTask(100ms);
        queue.runPending();
    }
    // Joined before the checks, so no poster is still using the queue or the counter.
    for (auto& poster : posters) poster.join();

    for (const auto& fromOnePoster : seen) {
        ASSERT_EQ(fromOnePoster.size(), static_cast<std::size_t>(postsPerThread));
        for (int i = 0; i < postsPerThread; ++i) EXPECT_EQ(fromOnePoster[static_cast<std::size_t>(i)], i);
    }
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
    // Each post wakes once, even if earlier tasks are still pending.
    EXPECT_EQ(wakeUps, 2 * postsPerThread);
}

// A drain runs only what was queued when it began, so a task that keeps posting cannot hold the UI
// thread in one call.
TEST(UiQueue, TaskPostedWhileRunningWaitsForTheNextDrain) {
    toolkit::UiQueue queue;
    int ran = 0;
    queue.post([&] {
        ++ran;
        queue.post([&] { ++ran; });
    });
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(ran, 2);
}

// The single wake-up comes from the post made before close(). The task it announced is dropped,
// and the later post neither wakes nor runs.
TEST(UiQueue, ClosedQueueDropsPendingAndLatePostsWithoutWaking) {
    toolkit::UiQueue queue;
    int wakeUps = 0;
    int ran = 0;
    queue.setWaker([&] { ++wakeUps; });
    queue.post([&] { ++ran; });
    queue.close();
    // Joined at once, so the late post is over before the checks read the plain int counters.
    std::thread([&] { queue.post([&] { ++ran; }); }).join();

    EXPECT_EQ(queue.runPending(), 0u);
    EXPECT_FALSE(queue.waitForTask(1ms));
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(wakeUps, 1);
}

}  // namespace
