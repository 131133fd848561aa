#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace corvane {

// One unit of background work on a thread of its own, with a stop source.
//
// The thread is detached: whoever started the task keeps only this handle
// and stops it; the body must hold everything it uses (by value or through
// shared or weak pointers) and return soon after its stop token fires.
// Copies share one stop source, and tell when the body has returned.
class BackgroundTask {
public:
    using Body = std::function<void(std::stop_token)>;
    using Deadline = std::chrono::steady_clock::time_point;

    // A handle that runs nothing; stopping it does nothing, and it counts
    // as finished.
    BackgroundTask();

    static BackgroundTask start(Body body);

    void stop() const;
    bool stopRequested() const;
    std::stop_token token() const;

    // Whether the body has returned.
    bool finished() const;
    // Waits until the body has returned (true) or the deadline has passed.
    bool waitUntilFinished(Deadline deadline) const;

private:
    struct State;
    explicit BackgroundTask(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

// Sleeps for delay unless stop is requested first. Returns false when the
// sleep was cut short by a stop (at once, also when already stopped).
bool sleepFor(std::stop_token stop, std::chrono::milliseconds delay);

} // namespace corvane
