#include "BackgroundTask.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane {

BackgroundTask::BackgroundTask() : m_source(std::nostopstate) {}

BackgroundTask::BackgroundTask(std::stop_source source) : m_source(std::move(source)) {}

BackgroundTask BackgroundTask::start(Body body)
{
    std::stop_source source;
    std::thread([body = std::move(body), token = source.get_token()] { body(token); }).detach();
    return BackgroundTask(std::move(source));
}

void BackgroundTask::stop() const
{
    m_source.request_stop();
}

bool BackgroundTask::stopRequested() const
{
    return m_source.stop_requested();
}

std::stop_token BackgroundTask::token() const
{
    return m_source.get_token();
}

bool sleepFor(std::stop_token stop, std::chrono::milliseconds delay)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing notifies this variable: only the timeout or a stop ends the wait.
    wake.wait_for(lock, stop, delay, [] { return false; });
    return !stop.stop_requested();
}

} // namespace corvane
