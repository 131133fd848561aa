// The hand-over between background tasks and the main thread, and the
// tasks' stoppable sleeps.

#include "MainLoop.h"
#include "TestSupport.h"
#include "engine/BackgroundTask.h"
#include "engine/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

// What the main thread saw, in order; shared with tasks that may outlive
// the test's own scope.
struct Seen {
    // Guards order, to which both the task and the main thread append.
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<bool> finished = false;
    std::atomic<bool> awaitedOnMain = false;

    void add(int value)
    {
        std::lock_guard lock(mutex);
        order.push_back(value);
    }
    std::vector<int> snapshot()
    {
        std::lock_guard lock(mutex);
        return order;
    }
};

} // namespace

TEST(MainThread, PostedAndAwaitedWorkRunsInTheOrderItWasHandedOver)
{
    const auto seen = std::make_shared<Seen>();

    // The returned handle is dropped at once; the test passes only if the task goes on without it.
    BackgroundTask::start([seen](std::stop_token stop) {
        MainThread::post([seen] { seen->add(1); });
        MainThread::post([seen] { seen->add(2); });
        MainThread::await([seen] {
            seen->awaitedOnMain = MainThread::isCurrent();
            seen->add(3);
        }, stop);
        // The awaited work has run before await returns.
        seen->add(seen->snapshot() == std::vector<int>{1, 2, 3} ? 4 : -4);
        MainThread::post([seen] { seen->add(5); });
        // Posted after the 5, so with posts run in order a true finished means that the whole
        // sequence has been recorded.
        MainThread::post([seen] { seen->finished = true; });
    });

    ASSERT_TRUE(runMainLoopUntil(30, [&] { return seen->finished.load(); }));
    // A -4 in fourth place would mean that await returned before its own work, or the posts ahead
    // of it, had run.
    EXPECT_EQ(seen->snapshot(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(seen->awaitedOnMain);
}

TEST(MainThread, AwaitOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    EXPECT_TRUE(MainThread::isCurrent());
    // No event loop runs during this call, so work that was merely queued would never be reached:
    // await has to call it directly.
    EXPECT_TRUE(MainThread::await([&] { ran = true; }, std::stop_token()));
    EXPECT_TRUE(ran);
}

TEST(MainThread, StopEndsAnAwaitWhoseWorkHasNotRunYet)
{
    // The main thread does not run its loop here, so the awaited work
    // cannot run until the test lets it.
    const auto ran = std::make_shared<std::atomic<bool>>(false);
    std::stop_source source;
    std::promise<bool> result;
    std::future<bool> awaited = result.get_future();
    std::thread waiter([&, token = source.get_token()] {
        result.set_value(MainThread::await([ran] { *ran = true; }, token));
    });

    // Getting no result for 200 ms shows that await blocks while the main loop stands still.
    EXPECT_EQ(awaited.wait_for(200ms), std::future_status::timeout) << "await returned before its work ran";
    source.request_stop();
    ASSERT_EQ(awaited.wait_for(10s), std::future_status::ready) << "a stop did not end the await";
    EXPECT_FALSE(awaited.get());
    waiter.join();

    // The work itself was queued already and still runs on the main thread.
    EXPECT_FALSE(*ran);
    EXPECT_TRUE(runMainLoopUntil(30, [&] { return ran->load(); }));
}

TEST(MainThread, AwaitOnAnAlreadyStoppedTokenReturnsWithoutWaiting)
{
    std::stop_source source;
    source.request_stop();
    std::promise<bool> result;
    std::future<bool> awaited = result.get_future();
    std::thread waiter([&, token = source.get_token()] { result.set_value(MainThread::await([] {}, token)); });
    ASSERT_EQ(awaited.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(awaited.get());
    waiter.join();
    // Lets the main loop deal with work that the await may have queued, so that it does not linger
    // into the next test.
    runMainLoopFor(0.05);
}

TEST(MainThread, ReceiverThatStopsTheTaskInsideAwaitedWorkDoesNotDeadlock)
{
    struct Shared {
        // Kept in the shared state so that the awaited callback can reach the handle of the very
        // task that is waiting for it.
        BackgroundTask task;
        std::atomic<int> awaits = 0;
        std::atomic<bool> finished = false;
    };
    const auto shared = std::make_shared<Shared>();

    // The callbacks read task on this thread, and only once the loop below runs, so the assignment
    // is complete by then.
    shared->task = BackgroundTask::start([shared](std::stop_token stop) {
        // Keeps handing work over until the main thread stops it from inside.
        while (!stop.stop_requested()) {
            ++shared->awaits;
            MainThread::await([shared] {
                // The third callback stops the task, the loop condition then sees the stop, and
                // the counter stays at 3. A stop that waited for the task here would hang, since
                // the task is itself waiting for this callback.
                if (shared->awaits == 3)
                    shared->task.stop();
            }, stop);
        }
        shared->finished = true;
    });

    ASSERT_TRUE(runMainLoopUntil(30, [&] { return shared->finished.load(); }));
    EXPECT_EQ(shared->awaits, 3);
}

TEST(MainThread, AFailingCallbackIsReportedOnStandardErrorAndTheQueueGoesOn)
{
    const auto seen = std::make_shared<Seen>();
    ::testing::internal::CaptureStderr();
    BackgroundTask::start([seen](std::stop_token) {
        MainThread::post([] { throw std::runtime_error("posted work failed"); });
        // An awaited callback that raises still lets its task go on.
        MainThread::await([] { throw std::runtime_error("awaited work failed"); }, std::stop_token());
        // Runs only if both the queue and the task got past the two exceptions, so finished is the
        // evidence for that.
        MainThread::post([seen] { seen->finished = true; });
    });
    // Kept in a variable instead of asserted at once, so that the capture of standard error is
    // ended before a failed check could leave the test.
    const bool finished = runMainLoopUntil(30, [&] { return seen->finished.load(); });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_NE(errors.find("posted work failed"), std::string::npos) << errors;
    EXPECT_NE(errors.find("awaited work failed"), std::string::npos) << errors;
}

TEST(BackgroundTask, RunsItsBodyOnAnotherThreadWithTheHandlesToken)
{
    const std::thread::id main = std::this_thread::get_id();
    std::promise<bool> onOtherThread;
    std::future<bool> result = onOtherThread.get_future();
    const BackgroundTask task = BackgroundTask::start([&, main](std::stop_token stop) {
        // Waits for the stop that the test sends through the handle.
        sleepFor(stop, 1h);
        onOtherThread.set_value(std::this_thread::get_id() != main && stop.stop_requested());
    });
    EXPECT_FALSE(task.stopRequested());
    task.stop();
    EXPECT_TRUE(task.stopRequested());
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(result.get());
}

TEST(BackgroundTask, EmptyHandleStopsNothing)
{
    const BackgroundTask none;
    // With no task behind the handle the request goes nowhere and is not remembered, so
    // stopRequested stays false afterwards.
    none.stop();
    EXPECT_FALSE(none.stopRequested());
}

TEST(SleepFor, StopEndsALongSleepAtOnce)
{
    std::stop_source source;
    std::promise<bool> result;
    std::future<bool> slept = result.get_future();
    std::thread sleeper([&, token = source.get_token()] { result.set_value(sleepFor(token, 1h)); });

    EXPECT_EQ(slept.wait_for(100ms), std::future_status::timeout);
    source.request_stop();
    ASSERT_EQ(slept.wait_for(10s), std::future_status::ready);
    // sleepFor tells the two endings apart: false when a stop cut the sleep short, true when it
    // ran its course.
    EXPECT_FALSE(slept.get());
    sleeper.join();
}

TEST(SleepFor, AlreadyStoppedTokenReturnsFalseWithoutSleeping)
{
    std::stop_source source;
    source.request_stop();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(sleepFor(source.get_token(), 1h));
    // Ten seconds is a loose bound that a slow machine still meets, yet far below the hour that
    // was asked for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(SleepFor, UnstoppedSleepRunsItsCourse)
{
    std::stop_source source;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(sleepFor(source.get_token(), 50ms));
    // Only the lower bound is checked, because a loaded machine may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 50ms);
}
