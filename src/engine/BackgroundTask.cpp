/*
 * Runs a body on a detached thread and lets copied handles stop it or wait for it. The thread and
 * the handles share one State, which lives until the last of them lets go, so dropping each handle
 * neither stops nor endangers a running body. A default-made handle has no State, and each method
 * tests for that first.
 */
#include "BackgroundTask.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane {

struct BackgroundTask::State {
    std::stop_source source;
    std::mutex mutex;
    std::condition_variable returned;
    bool finished = false;

    void finish()
    {
        {
            // Set under the mutex so that a waiter cannot test the flag, miss the notification and
            // then sleep on.
            std::lock_guard lock(mutex);
            finished = true;
        }
        returned.notify_all();
    }
};

BackgroundTask::BackgroundTask() = default;

BackgroundTask::BackgroundTask(std::shared_ptr<State> state) : m_state(std::move(state)) {}

BackgroundTask BackgroundTask::start(Body body)
{
    auto state = std::make_shared<State>();
    std::thread([body = std::move(body), state] {
        // Marked also when the body raises (which ends the process anyway).
        struct Finish {
            // This runs before the thread's closure is destroyed, so a finished task may still be
            // releasing what its body captured.
            State &state;
            ~Finish() { state.finish(); }
        } finish{*state};
        body(state->source.get_token());
    }).detach();
    return BackgroundTask(std::move(state));
}

void BackgroundTask::stop() const
{
    if (m_state)
        m_state->source.request_stop();
}

bool BackgroundTask::stopRequested() const
{
    return m_state && m_state->source.stop_requested();
}

std::stop_token BackgroundTask::token() const
{
    return m_state ? m_state->source.get_token() : std::stop_token();
}

bool BackgroundTask::finished() const
{
    if (!m_state)
        return true;
    std::lock_guard lock(m_state->mutex);
    return m_state->finished;
}

bool BackgroundTask::waitUntilFinished(Deadline deadline) const
{
    if (!m_state)
        return true;
    std::unique_lock lock(m_state->mutex);
    return m_state->returned.wait_until(lock, deadline, [&] { return m_state->finished; });
}

bool sleepFor(std::stop_token stop, std::chrono::milliseconds delay)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing notifies this variable: only the timeout or a stop ends the wait.
    wake.wait_for(lock, stop, delay, [] { return false; });
    // The predicate is constantly false, so the wait's own result tells nothing; the token is
    // asked instead.
    return !stop.stop_requested();
}

} // namespace corvane
