#pragma once

// Running a piece of a test as an unprivileged user, for tests that check
// permission answers and may themselves run as root.

#include "ChildPipe.h"
#include <QByteArray>

#include <functional>
#include <optional>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::test {

// The user and group nobody.
inline constexpr uid_t kNobody = 65534;

// Runs work in a forked child that has switched to the user nobody, and
// hands back the bytes it returned in report. report stays empty when the
// child cannot switch, or when work returned nothing to say that what it
// checks cannot be shown here. work runs in the child: it must report through
// its result, never through gtest assertions. A child that cannot be started
// or that does not end normally is a fatal failure; call this inside
// ASSERT_NO_FATAL_FAILURE.
inline void runAsNobody(const std::function<std::optional<QByteArray>()> &work,
                        std::optional<QByteArray> &report)
{
    // The child's exit status when it has nothing to report.
    constexpr int kNothing = 77;
    report.reset();
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(kNothing);
        std::optional<QByteArray> result;
        try {
            result = work();
        } catch (...) {
            ::_exit(1);
        }
        if (!result)
            ::_exit(kNothing);
        [[maybe_unused]] const ssize_t written = ::write(channel[1], result->constData(), size_t(result->size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    const QByteArray text = test::readToEnd(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kNothing));
    if (WEXITSTATUS(status) == 0)
        report = text;
}

} // namespace corvane::test
