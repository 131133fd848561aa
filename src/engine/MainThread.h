#pragma once

#include <QString>

#include <functional>
#include <stop_token>

class QObject;

namespace corvane {

// Hands work from background tasks to the application's main thread.
//
// Both hand-overs go through one FIFO queue, drained one item per event
// posted to the application object, so a callback posted before an awaited
// one runs before it. When no application object exists the work is
// dropped: nothing runs on a main thread that is gone. Posting is safe at
// any moment, also while the application object is being destroyed.
//
// A callback that raises never reaches Qt's event loop: its error goes to
// the most recently installed reporter whose owner still exists, or else to
// standard error.
class MainThread {
public:
    using Reporter = std::function<void(const QString &message)>;

    // Queues fn for the main thread and returns at once.
    static void post(std::function<void()> fn);

    // Queues fn for the main thread and waits until it has run (true), or
    // until stop is requested, the application has quit (its exec() has
    // returned) or its object is destroyed (false; fn may still run later,
    // so it must own what it touches). Called on the main thread, it runs fn
    // at once.
    static bool await(std::function<void()> fn, std::stop_token stop);

    static bool isCurrent();

    // Makes report receive the errors of failed callbacks while owner
    // exists. Called on the main thread.
    static void setReporter(const QObject *owner, Reporter report);
};

} // namespace corvane
