#pragma once

#include <functional>

namespace corvane::testing {

// Runs the main event loop in short slices until condition holds or
// seconds have passed; returns whether it holds. Work posted to the main
// thread is delivered only while this (or runMainLoopFor) runs.
bool runMainLoopUntil(double seconds, const std::function<bool()> &condition);

// Runs the main event loop for seconds, whatever happens.
void runMainLoopFor(double seconds);

} // namespace corvane::testing
