/*
 * Exercises TransferControl with real child processes, since its promises concern signals.
 * launch() runs a start function and remembers the process it returns, cancel() ends that process
 * and leaves the handle stopped for good, and clear() makes it forget the process. Each test that
 * starts a child also reaps it, and the signal that ended the child shows whether cancel() reached
 * it.
 */
#include "TransportTestSupport.h"

#include "model/Errors.h"
#include "transport/TransferControl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

using namespace corvane;

namespace {

// Thirty seconds outlasts the test, so a child that ends sooner was ended by a signal. The
// arguments are arrays because posix_spawn takes pointers to non-const characters.
pid_t spawnSleep()
{
    char arg0[] = "sleep";
    char arg1[] = "30";
    char *argv[] = {arg0, arg1, nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, environ) != 0)
        throw SystemError(QStringLiteral("cannot start sleep"));
    return pid;
}

// The signal that ended the child, or 0 when it exited normally.
int reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace

TEST(TransferControl, StaysStoppedOnceCancelled)
{
    TransferControl control;
    EXPECT_NO_THROW(control.check());
    EXPECT_FALSE(control.stopped());
    control.cancel();
    control.cancel();
    EXPECT_TRUE(control.stopped());
    EXPECT_THROW(control.check(), CancellationError);
    EXPECT_THROW(control.check(), CancellationError);
}

TEST(TransferControl, LaunchOnStoppedHandleStartsNothing)
{
    TransferControl control;
    control.cancel();
    bool spawned = false;
    EXPECT_THROW(control.launch([&] {
        spawned = true;
        return pid_t(0);
    }),
                 CancellationError);
    EXPECT_FALSE(spawned);
}

TEST(TransferControl, FailedStartPassesThroughAndLeavesHandleUsable)
{
    TransferControl control;
    // An exception from the start function must not count as a cancellation; the same handle then
    // launches a real child to prove it.
    EXPECT_THROW(control.launch([]() -> pid_t { throw SystemError(QStringLiteral("no such program")); }),
                 SystemError);
    EXPECT_FALSE(control.stopped());

    const pid_t pid = control.launch(spawnSleep);
    ASSERT_GT(pid, 0);
    control.cancel();
    EXPECT_EQ(reap(pid), SIGTERM);
}

TEST(TransferControl, CancelSignalsOnlyTheRememberedProcess)
{
    TransferControl control;
    const pid_t pid = control.launch(spawnSleep);
    control.clear();
    control.cancel(); // forgotten: must not be signalled
    EXPECT_TRUE(control.stopped());

    // With WNOHANG, waitid succeeds and leaves si_pid at 0 while the child still runs. WNOWAIT
    // keeps an ended child waitable, so reap() below works in either case.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT), 0);
    EXPECT_EQ(info.si_pid, 0) << "the forgotten child was stopped";
    ::kill(pid, SIGKILL);
    EXPECT_EQ(reap(pid), SIGKILL);
}
