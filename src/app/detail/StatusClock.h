#pragma once

#include <functional>

namespace corvane {

// The clock the turning status symbols read: seconds since
// 2001-01-01 00:00:00 UTC. Tests set their own.
class StatusClock {
public:
    StatusClock() = delete;

    static double now();
    // An empty function goes back to the system clock.
    static void set(std::function<double()> clock);
};

} // namespace corvane
