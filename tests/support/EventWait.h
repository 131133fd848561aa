#pragma once

#include <functional>

namespace corvane::test {

// Runs the event loop in 30 ms slices until condition holds or seconds
// have passed; returns whether it holds.
bool waitFor(double seconds, const std::function<bool()> &condition);

} // namespace corvane::test
