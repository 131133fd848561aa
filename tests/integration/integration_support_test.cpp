// The waits and the scheduled cancellation that the integration groups
// build on: posted work reaches the main thread only while they run.

#include "TestSupport.h"
#include "checks/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

#include <thread>

using namespace corvane;
using namespace corvane::integration;
using namespace std::chrono_literals;

namespace {

// Posts fn to the main thread from a thread of its own.
void postFromAnotherThread(std::function<void()> fn)
{
    // join() waits for the posting, not for fn: on return the call sits in the main thread's event
    // queue and runs when that thread next processes events. Whatever fn captures by reference
    // must live until then.
    std::thread([fn = std::move(fn)] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }).join();
}

} // namespace

TEST(FixturePassword, IsReadOnceAndLeavesTheEnvironmentOfEveryLaterChild)
{
    qputenv("CORVANE_FIXTURE_PASSWORD", "fixture secret");
    qputenv("FTP_FIXTURE_PASSWORD", "fixture secret");
    EXPECT_EQ(fixturePassword(), QStringLiteral("fixture secret"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("CORVANE_FIXTURE_PASSWORD"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("FTP_FIXTURE_PASSWORD"));
    // Both variables are gone by now, so this second call can give the secret only from a value
    // kept by the first.
    EXPECT_EQ(fixturePassword(), QStringLiteral("fixture secret"));

    // A child started now, as every curl of the run is, inherits neither.
    QProcess child;
    child.start(QStringLiteral("/usr/bin/env"), QStringList());
    ASSERT_TRUE(child.waitForFinished());
    const QByteArray environment = child.readAllStandardOutput();
    // Without this check an env that printed nothing would pass the next one, which looks for
    // something absent.
    EXPECT_TRUE(environment.contains("PATH=")) << "env printed nothing";
    EXPECT_FALSE(environment.contains("fixture secret"));
}

TEST(MainThreadWait, ConditionThatHoldsReturnsWithoutRunningTheLoop)
{
    bool delivered = false;
    postFromAnotherThread([&] { delivered = true; });
    int tests = 0;
    waitUntil(5, [&] { return ++tests > 0; });
    EXPECT_EQ(tests, 1);
    EXPECT_FALSE(delivered) << "nothing ran the event loop";
    pause(0.05);
    EXPECT_TRUE(delivered);
}

TEST(MainThreadWait, EndsOnceWorkPostedFromAnotherThreadMakesTheConditionTrue)
{
    int delivered = 0;
    // Three separate posts must all arrive; delivered needs no lock, since the increments run on
    // the main thread, the same one that tests it.
    for (int i = 0; i < 3; ++i)
        postFromAnotherThread([&] { ++delivered; });
    waitUntil(30, [&] { return delivered == 3; });
    EXPECT_EQ(delivered, 3);
}

TEST(MainThreadWait, LimitEndsAWaitWhoseConditionNeverHolds)
{
    int tests = 0;
    waitUntil(0.1, [&] { ++tests; return false; });
    // More than one call shows that the condition is tested again during the wait, not just at its
    // start.
    EXPECT_GT(tests, 1);
}

TEST(ScheduledCancellation, CancelsTheControlOnItsOwnThread)
{
    const auto control = std::make_shared<TransferControl>();
    const ScheduledCancellation cancellation(control, 10ms);
    waitUntil(30, [&] { return control->stopped(); });
    EXPECT_TRUE(control->stopped());
}

TEST(ScheduledCancellation, GoingAwayFirstDropsTheCancellation)
{
    // The hour cannot pass within the test, so the block ends with the cancellation still
    // outstanding; a destructor that waited the delay out would hang here.
    const auto control = std::make_shared<TransferControl>();
    { const ScheduledCancellation cancellation(control, 1h); }
    EXPECT_FALSE(control->stopped());
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
