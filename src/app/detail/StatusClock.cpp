/*
 * Reads the time from a function held in one shared slot or, while that slot is empty, from the
 * system clock.
 */
#include "app/detail/StatusClock.h"

#include <QDateTime>

namespace corvane {

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double referenceDate = 978307200.0;

std::function<double()> &clock()
{
    static std::function<double()> chosen;
    return chosen;
}

} // namespace

double StatusClock::now()
{
    if (clock())
        return clock()();
    // For example, 978307201500 ms since 1970 gives 1.5.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDate;
}

void StatusClock::set(std::function<double()> clock_)
{
    clock() = std::move(clock_);
}

} // namespace corvane
