#pragma once

// What the tests reach inside the application model: the saved state in
// memory, and jobs whose results the test hands over itself, so that late
// and stale reports can be delivered exactly when a test wants them.

#include "engine/AppModel.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>

namespace corvane {

struct AppModelTesting {
    static const SavedState &state(const AppModel &model) { return model.m_state; }

    // Gives the profile a job with no task of its own, as after a server
    // check that has handed over its result, in place of the job it had.
    // Returns the job's generation.
    static QUuid installJob(AppModel &model, const QUuid &id)
    {
        model.stopJob(id);
        const QUuid generation = QUuid::createUuid();
        model.setJob(id, Job{generation, BackgroundTask(), std::make_shared<TransferControl>()});
        return generation;
    }

    // Records a failed server check for the profile, as a job reports it.
    static void setCheckFailure(AppModel &model, const QUuid &id, const QString &text)
    {
        model.m_checkFailures.insert(id, text);
        Q_EMIT model.checkFailuresChanged();
    }

    static QUuid generation(const AppModel &model, const QUuid &id) { return model.m_jobs.value(id).generation; }

    // The callback a watch worker of that job would report through.
    static std::function<void(const WorkerEvent &)> workerEvents(AppModel &model, const QUuid &id,
                                                                  const QUuid &generation)
    {
        return model.workerEvents(id, generation);
    }

    // Waits until every keyring read the model has started has ended, then
    // runs what they handed to the main thread (applied or dropped there).
    // False when one is still under way after the bound.
    static bool finishPasswordReads(AppModel &model, std::chrono::seconds bound = std::chrono::seconds(15))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        const QList<BackgroundTask> reads = model.m_passwordReads;
        for (const BackgroundTask &read : reads) {
            if (!read.waitUntilFinished(deadline))
                return false;
        }
        // A read hands its outcome over before its task counts as finished.
        QCoreApplication::sendPostedEvents();
        return true;
    }

    // What the job's server check hands over when it has compared the server.
    static void finishCheck(AppModel &model, const QUuid &id, const QList<RemoteChange> &changes,
                            const QString &secret)
    {
        const Job job = model.m_jobs.value(id);
        model.finishCheck(changes, *model.profile(id), secret, job.generation, job.control);
    }
};

} // namespace corvane
