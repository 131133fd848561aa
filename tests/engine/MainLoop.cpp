/*
 * Pumps the main thread's Qt event loop in slices of about 20 ms and tests the caller's condition
 * or the deadline between slices. The deadline uses a steady clock, so a change of the wall clock
 * cannot move it.
 */
#include "MainLoop.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace corvane::testing {

namespace {

using Clock = std::chrono::steady_clock;

void runSlice()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

Clock::time_point after(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

bool runMainLoopUntil(double seconds, const std::function<bool()> &condition)
{
    const auto deadline = after(seconds);
    while (!condition()) {
        // The condition is tested before the deadline, so even zero seconds gives it one check.
        if (Clock::now() >= deadline)
            return false;
        runSlice();
    }
    return true;
}

void runMainLoopFor(double seconds)
{
    const auto deadline = after(seconds);
    while (Clock::now() < deadline)
        runSlice();
}

} // namespace corvane::testing
