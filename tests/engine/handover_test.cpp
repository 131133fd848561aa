// The hand-over to the main thread around the application object's life:
// an await ends when the application quits or goes, and posting stays safe
// while the object is being destroyed. Each test makes its own
// application object.

#include "engine/MainThread.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<QCoreApplication> makeApplication()
{
    static int argc = 1;
    static char name[] = "engine_handover_tests";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Awaits fn on a thread of its own; the future holds await's result.
std::future<bool> awaitElsewhere(std::function<void()> fn)
{
    return std::async(std::launch::async, [fn = std::move(fn)] { return MainThread::await(fn, std::stop_token()); });
}

} // namespace

TEST(MainThreadHandOver, AwaitReturnsOnceTheApplicationHasQuit)
{
    const auto application = makeApplication();
    QTimer::singleShot(0, application.get(), &QCoreApplication::quit);
    application->exec();

    const auto ran = std::make_shared<std::atomic<bool>>(false);
    std::future<bool> awaited = awaitElsewhere([ran] { *ran = true; });
    ASSERT_EQ(awaited.wait_for(10s), std::future_status::ready) << "await waited for a loop that has ended";
    EXPECT_FALSE(awaited.get());
    QCoreApplication::processEvents();
    EXPECT_FALSE(*ran);
}

TEST(MainThreadHandOver, AwaitPendingWhenTheApplicationGoesReturns)
{
    auto application = makeApplication();
    const auto ran = std::make_shared<std::atomic<bool>>(false);
    std::future<bool> awaited = awaitElsewhere([ran] { *ran = true; });
    EXPECT_EQ(awaited.wait_for(200ms), std::future_status::timeout) << "await returned before its work ran";

    application.reset();
    ASSERT_EQ(awaited.wait_for(10s), std::future_status::ready) << "await outlived the application";
    EXPECT_FALSE(awaited.get());
    EXPECT_FALSE(*ran);
}

TEST(MainThreadHandOver, PostingWhileTheApplicationIsDestroyedIsSafe)
{
    auto application = makeApplication();
    std::atomic<bool> done = false;
    std::atomic<int> posts = 0;
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i) {
        posters.emplace_back([&] {
            while (!done) {
                MainThread::post([] {});
                ++posts;
            }
        });
    }
    while (posts < 1000)
        std::this_thread::yield();
    application.reset();
    const int before = posts;
    while (posts < before + 1000)
        std::this_thread::yield();
    done = true;
    for (std::thread &poster : posters)
        poster.join();

    // A new application object takes posted work again.
    application = makeApplication();
    bool ran = false;
    std::thread([&] { MainThread::post([&] { ran = true; }); }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}
