/*
 * Compares a profile's server files with its saved baseline on a background task before anything
 * uploads. The task works on copies and holds the model only weakly; progress, findings and
 * failures go to the main thread, where each handler first tests that the job's generation is
 * still current. No findings lead straight to the watch worker, while findings become a pending
 * review that holds the profile back. A failed comparison is shown, then repeated after a growing
 * delay until it succeeds or the task is stopped.
 */
#include "engine/AppModel.h"

#include "engine/FreeMemory.h"
#include "engine/MainThread.h"
#include "model/Errors.h"
#include "transport/FTPTransport.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace corvane {

namespace {

using std::chrono::seconds;

constexpr seconds kFirstRetry{5};
constexpr seconds kLongestRetry{60};

} // namespace

BackgroundTask AppModel::startServerCheck(const Profile &profile, const QString &secret,
                                          const std::shared_ptr<TransferControl> &control, const QUuid &generation)
{
    // Tested only inside the closures handed to the main thread, where the model lives, so a
    // result that arrives after its destruction does nothing.
    const QPointer<AppModel> model(this);
    const QUuid id = profile.id;
    // Copies taken now: later changes of the saved state do not reach this check.
    const Baseline baseline = savedBaseline(id);
    const RemoteDates knownDates = savedRemoteDates(id);

    return BackgroundTask::start([=](std::stop_token stop) {
        // The listings of a whole server tree are gone when this returns.
        const ReturnFreeMemoryAtExit returnMemory;
        const FTPTransport transport(profile, secret, control);
        if (stop.stop_requested())
            return;
        // Progress is posted, never awaited: the comparison goes on at once.
        const FTPTransport::Report progress = [model, id, generation](const QString &folder) {
            MainThread::post([model, id, generation, folder] {
                if (model)
                    model->showCheckProgress(folder, id, generation);
            });
        };

        seconds delay = kFirstRetry;
        while (true) {
            QString failure;
            try {
                const QList<RemoteChange> changes = transport.newerRemoteFiles(baseline, knownDates, progress);
                control->check();
                MainThread::await(
                    [=] {
                        if (model)
                            model->finishCheck(changes, profile, secret, generation, control);
                    },
                    stop);
                // Only a failed attempt reaches the code below the try block; a delivered result
                // ends the task.
                return;
            } catch (const CancellationError &) {
                // A cancelled check is no failure: it leaves no message and starts no retry.
                return;
            } catch (const std::exception &error) {
                failure = localizedDescription(error);
            }

            // Awaited, so the failure is on show before the delay begins.
            MainThread::await(
                [=] {
                    if (model)
                        model->failedCheck(failure, id, generation, true);
                },
                stop);
            if (!sleepFor(stop, delay) || stop.stop_requested())
                return;
            // Doubles up to the limit: the waits are 5, 10, 20, 40, then 60 seconds, as 80 is cut
            // to 60.
            delay = std::min(delay * 2, kLongestRetry);
        }
    });
}

void AppModel::showCheckProgress(const QString &folder, const QUuid &id, const QUuid &generation)
{
    // Progress is posted without waiting, so it can arrive after the job was stopped or replaced.
    if (!holdsGeneration(id, generation))
        return;
    // The title stays: "Checking server", or the failure of the attempt before.
    editStatus(id, [&](ProfileStatus &status) { status.detail = QStringLiteral("Comparing ") + folder; });
}

void AppModel::finishCheck(const QList<RemoteChange> &changes, const Profile &profile, const QString &secret,
                           const QUuid &generation, const std::shared_ptr<TransferControl> &control)
{
    const QUuid id = profile.id;
    if (!holdsGeneration(id, generation))
        return;
    removeCheckFailure(id);

    if (changes.isEmpty()) {
        // The worker takes over this job's generation and control, so the profile stays running
        // without a gap.
        launchWorker(profile, secret, generation, control);
        return;
    }

    // The job stays as it is, its task ended: nothing uploads until the
    // review is decided.
    m_reviews.insert(id, RemoteReview{id, changes});
    Q_EMIT reviewsChanged();
    const QString count = QString::number(changes.size());
    editStatus(id, [&](ProfileStatus &status) {
        status.title = QStringLiteral("Review remote changes");
        status.detail = count
            + QStringLiteral(" newer server files found. Uploads are paused until you choose which versions to keep.");
        status.failed = false;
    });
    log(id, QStringLiteral("Found ") + count + QStringLiteral(" newer server files. Waiting for your review."));
    showNextReview();
}

// Changes only what is shown. willRetry picks the closing sentence of the detail; the repetition
// itself is done by the loop in startServerCheck(), and the job stays in place meanwhile.
void AppModel::failedCheck(const QString &message, const QUuid &id, const QUuid &generation, bool willRetry)
{
    if (!holdsGeneration(id, generation))
        return;
    m_checkFailures.insert(id, message);
    Q_EMIT checkFailuresChanged();
    editStatus(id, [&](ProfileStatus &status) {
        status.title = QStringLiteral("Server check needs attention");
        status.detail = message
            + (willRetry ? QStringLiteral(" Uploads remain paused; the check will retry automatically.")
                         : QStringLiteral(" Uploads remain paused. Retry the server check to review the latest versions."));
        status.failed = true;
    });
    log(id, message, true);
}

} // namespace corvane
