#pragma once

// The clock both launched programs and the benchmark read: the system's
// monotonic clock, the same in every process.

#include <cstdio>
#include <ctime>

namespace corvane::bench {

inline long long monotonicNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One line "<what> <nanoseconds>" on standard output, flushed at once.
inline void printMoment(const char *what)
{
    std::printf("%s %lld\n", what, monotonicNanoseconds());
    std::fflush(stdout);
}

} // namespace corvane::bench
