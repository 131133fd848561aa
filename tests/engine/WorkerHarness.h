#pragma once

// A watch worker on a background task of its own, with every event it sends
// recorded on the main thread in a form that reads well in a failure message.

#include "engine/BackgroundTask.h"
#include "engine/SyncWorker.h"
#include "engine/WorkerEvent.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::testing {

// One line per event, e.g. "status: Watching | Local changes … | 0",
// "error: Login denied.", "uploaded: a.txt", "baseline: a.txt, b.txt".
QString describe(const WorkerEvent &event);

class WorkerRun {
public:
    // Called on the main thread for each event, after it was recorded.
    using Reaction = std::function<void(WorkerRun &run, const WorkerEvent &event)>;

    // The worker's seconds last 100 ms unless pacing says otherwise.
    static constexpr SyncWorker::Pacing kFastPacing{std::chrono::milliseconds(100)};

    WorkerRun(const Profile &profile, const QString &password, const Baseline &initialBaseline,
              Reaction react = {}, SyncWorker::Pacing pacing = kFastPacing);
    // Stops the worker and waits, running the main loop, until its task ended.
    ~WorkerRun();

    WorkerRun(const WorkerRun &) = delete;
    WorkerRun &operator=(const WorkerRun &) = delete;

    // The events delivered so far, in order of delivery.
    const std::vector<WorkerEvent> &events() const;
    QStringList lines() const;
    // How many delivered lines start with prefix.
    qsizetype count(const QString &prefix) const;

    // Whether run() has returned.
    bool finished() const;

    // Stops the task, then cancels the control, as the application does.
    void stop();
    // Stops the task alone; the worker must still end at once.
    void stopTask();
    const std::shared_ptr<TransferControl> &control() const { return m_control; }

    // Runs the main loop until condition holds (true) or seconds passed.
    bool waitFor(double seconds, const std::function<bool()> &condition) const;
    // Until a delivered line starts with prefix for the n-th time.
    bool waitForLine(double seconds, const QString &prefix, qsizetype n = 1) const;

private:
    struct State;

    std::shared_ptr<TransferControl> m_control;
    std::shared_ptr<State> m_state;
    BackgroundTask m_task;
};

} // namespace corvane::testing
