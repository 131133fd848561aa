/*
 * Runs a SyncWorker on a background task and records the events it hands to its callback in a
 * shared State. The constructor fills that State before the task starts; the callback appends each
 * event and then calls the reaction, and the queries turn the record into text through describe.
 * Delivery needs a running main loop, so the wait methods pump it while they test the record. The
 * destructor detaches the owner, stops the worker and pumps until the task's closure has set
 * finished.
 */
#include "WorkerHarness.h"

#include "MainLoop.h"

namespace corvane::testing {

namespace {

QString statusLine(const WorkerEvent::Status &status)
{
    // A retry line carries the failed mark.
    return QStringLiteral("status: %1 | %2 | %3%4")
        .arg(status.title, status.detail)
        .arg(status.pending)
        .arg(status.failed ? QStringLiteral(" | failed") : QString());
}

QString baselineLine(const Baseline &baseline)
{
    QStringList paths;
    for (const auto &entry : baseline)
        paths.append(entry.first.text());
    return QStringLiteral("baseline: ") + paths.join(QStringLiteral(", "));
}

} // namespace

QString describe(const WorkerEvent &event)
{
    if (const auto *status = event.as<WorkerEvent::Status>())
        return statusLine(*status);
    if (const auto *line = event.as<WorkerEvent::ActivityLine>())
        return (line->error ? QStringLiteral("error: ") : QStringLiteral("activity: ")) + line->text;
    if (const auto *uploaded = event.as<WorkerEvent::Uploaded>())
        return QStringLiteral("uploaded: ") + uploaded->path;
    if (const auto *changed = event.as<WorkerEvent::BaselineChanged>())
        return baselineLine(changed->baseline);
    if (const auto *downloaded = event.as<WorkerEvent::Downloaded>())
        return QStringLiteral("downloaded: ") + downloaded->path;
    if (const auto *date = event.as<WorkerEvent::ServerDate>())
        return QStringLiteral("remoteDate: ") + date->path;
    // What matched no type above is described as the finished download, so a new event type needs
    // its own branch before this line.
    return QStringLiteral("downloadFinished");
}

// Touched on the main thread only, except `finished`. Held by the worker's
// closure, so late events of a stopped worker still find it.
struct WorkerRun::State {
    WorkerRun *owner = nullptr; // none once the run is gone
    Reaction react;
    std::vector<WorkerEvent> events;
    // Atomic because the task's thread sets it while the main thread polls it.
    std::atomic<bool> finished = false;
};

WorkerRun::WorkerRun(const Profile &profile, const QString &password, const Baseline &initialBaseline,
                     Reaction react, SyncWorker::Pacing pacing)
    : m_control(std::make_shared<TransferControl>()), m_state(std::make_shared<State>())
{
    m_state->owner = this;
    m_state->react = std::move(react);
    const SyncWorker worker(profile, password, m_control, initialBaseline,
                            [state = m_state](const WorkerEvent &event) {
                                // Recorded first, so that a reaction asking for events() or
                                // count() already finds this event: during the very first one,
                                // size() is 1.
                                state->events.push_back(event);
                                if (state->owner && state->react)
                                    state->react(*state->owner, event);
                            },
                            pacing);
    m_task = BackgroundTask::start([worker, state = m_state](std::stop_token stop) {
        worker.run(stop);
        state->finished = true;
    });
}

WorkerRun::~WorkerRun()
{
    // Cleared before the wait below, which runs the main loop and may still deliver events: they
    // are recorded, but no longer reach a reaction.
    m_state->owner = nullptr;
    stop();
    runMainLoopUntil(30, [this] { return finished(); });
}

const std::vector<WorkerEvent> &WorkerRun::events() const
{
    return m_state->events;
}

QStringList WorkerRun::lines() const
{
    QStringList lines;
    for (const WorkerEvent &event : m_state->events)
        lines.append(describe(event));
    return lines;
}

qsizetype WorkerRun::count(const QString &prefix) const
{
    qsizetype n = 0;
    for (const WorkerEvent &event : m_state->events)
        n += describe(event).startsWith(prefix) ? 1 : 0;
    return n;
}

bool WorkerRun::finished() const
{
    return m_state->finished;
}

void WorkerRun::stop()
{
    m_task.stop();
    m_control->cancel();
}

void WorkerRun::stopTask()
{
    m_task.stop();
}

bool WorkerRun::waitFor(double seconds, const std::function<bool()> &condition) const
{
    return runMainLoopUntil(seconds, condition);
}

// Counts over the whole record at each check, so lines delivered before the call count too: with
// one match already there, n = 2 waits for just one more.
bool WorkerRun::waitForLine(double seconds, const QString &prefix, qsizetype n) const
{
    return runMainLoopUntil(seconds, [&] { return count(prefix) >= n; });
}

} // namespace corvane::testing
