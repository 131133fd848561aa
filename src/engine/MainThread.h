#pragma once

#include <functional>
#include <stop_token>

namespace corvane {

// Hands work from background tasks to the application's main thread.
//
// Both hand-overs go through one FIFO queue, drained one item per event
// posted to the application object, so a callback posted before an awaited
// one runs before it. When no application object exists the work is
// dropped: nothing runs on a main thread that is gone.
class MainThread {
public:
    // Queues fn for the main thread and returns at once.
    static void post(std::function<void()> fn);

    // Queues fn for the main thread and waits until it has run (true) or
    // until stop is requested (false; fn may still run later, so it must own
    // what it touches). Called on the main thread, it runs fn at once.
    static bool await(std::function<void()> fn, std::stop_token stop);

    static bool isCurrent();
};

} // namespace corvane
