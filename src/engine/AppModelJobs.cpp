/*
 * Starts, replaces and stops the one job each running profile has. A start validates the profile,
 * obtains its password, if need be through a job without a task, and then launches either the
 * download worker or the server check. The generation made at the start is carried through these
 * stages, so replacing one stage's job by the next keeps results valid, while stopping the job
 * makes them stale. These methods change the job map directly and rely on running on the main
 * thread.
 */
#include "engine/AppModel.h"

#include "engine/ModelMessages.h"
#include "engine/StatusTexts.h"
#include "engine/SyncWorker.h"
#include "model/Errors.h"

#include <QPointer>

namespace corvane {

void AppModel::start(QUuid id)
{
    if (m_jobs.contains(id))
        return;
    const std::optional<Profile> found = profile(id);
    if (!found)
        return;
    const Profile &profile = *found;

    std::optional<QString> secret;
    try {
        profile.validateDownloadSelection();
        if (profile.hasEmptySyncSelection()) {
            throw SyncError::message(
                QStringLiteral("No files or folders are selected. Use Edit sync contents to choose what to sync."));
        }
        // Compares with profiles that have a job, not with those merely enabled: two profiles may
        // share a folder as long as one of them is not running.
        for (const Profile &other : std::as_const(m_profiles)) {
            if (other.id != id && messages::sameText(other.localFolder, profile.localFolder) && m_jobs.contains(other.id))
                throw SyncError::message(QStringLiteral("This folder is already being watched by another profile."));
        }
        // None here is no error: it means that the keyring has to be asked, which happens below.
        secret = knownPassword(id);
    } catch (const std::exception &error) {
        refuseStart(profile, localizedDescription(error));
        return;
    }

    // Fresh for each start, so a late result of an earlier job of the same profile no longer
    // matches.
    const QUuid generation = QUuid::createUuid();
    const auto control = std::make_shared<TransferControl>();
    editStatus(id, [](ProfileStatus &status) {
        status.active = true;
        status.failed = false;
    });
    removeCheckFailure(id);
    // The worker's first report sets title and detail of a download.
    if (!profile.needsDownload) {
        editStatus(id, [](ProfileStatus &status) {
            status.title = statusTitles::checkingServer;
            status.detail = QStringLiteral("Comparing server dates before any local changes upload\u2026");
        });
    }
    if (secret) {
        beginJob(profile, *secret, generation, control);
        return;
    }

    // While the keyring is read the profile runs with a job that has no
    // task yet, so a second start starts nothing, and pausing, removing or
    // restarting the profile drops what the read brings back.
    setJob(id, Job{generation, BackgroundTask(), control});
    readPassword(
        id,
        [this, id, generation, control](const QString &read) {
            // Taken from the list again, since the profile may have changed while the keyring was
            // read.
            if (const std::optional<Profile> current = this->profile(id))
                beginJob(*current, read, generation, control);
        },
        [this, id](const QString &error) {
            // Removes the job without a task first; otherwise the refused profile would still
            // count as running and start() would return at once.
            stopJob(id);
            if (const std::optional<Profile> current = this->profile(id))
                refuseStart(*current, error);
        });
}

// Replaces the job without a task when the password had to be read, or creates the profile's first
// job when it was known. The check's results need the main thread, which is busy here until
// setJob() has stored the generation they are tested against.
void AppModel::beginJob(const Profile &profile, const QString &secret, const QUuid &generation,
                        const std::shared_ptr<TransferControl> &control)
{
    if (profile.needsDownload) {
        launchWorker(profile, secret, generation, control);
        return;
    }
    const BackgroundTask check = startServerCheck(profile, secret, control, generation);
    setJob(profile.id, Job{generation, check, control});
    log(profile.id, QStringLiteral("Checking for newer server files before watching resumes."));
}

void AppModel::refuseStart(const Profile &profile, const QString &message)
{
    const bool choosingContents = profile.requiresDownloadSelection();
    if (choosingContents || profile.hasEmptySyncSelection()) {
        // A selection that chooses nothing cannot run at the next launch
        // either: the profile is switched off, also when it already was.
        if (Profile *stored = storedProfile(profile.id)) {
            stored->enabled = false;
            Q_EMIT profilesChanged();
        }
        try {
            // A failure is only logged, because the alert is set below to the reason for the
            // refusal.
            persist();
        } catch (const std::exception &error) {
            log(profile.id, localizedDescription(error), true);
        }
    }
    editStatus(profile.id, [&](ProfileStatus &status) {
        status.active = false;
        status.failed = true;
        status.title = choosingContents ? QStringLiteral("Choose download contents") : QStringLiteral("Needs attention");
        status.detail = message;
    });
    setAlert(message);
}

// Also useful without a job: a pending review and a check failure are cleared either way. Leaves
// the status alone, so the caller has to set what the profile shows afterwards.
void AppModel::stopJob(const QUuid &id)
{
    const auto job = m_jobs.constFind(id);
    const bool stopping = job != m_jobs.cend();
    if (stopping) {
        // A copy, because erasing invalidates the iterator. The job leaves the map before it is
        // stopped, so from then on its generation is no longer held.
        const Job stopped = *job;
        m_jobs.erase(job);
        stopped.stop();
        retire(stopped);
    }
    if (m_reviews.remove(id) > 0)
        Q_EMIT reviewsChanged();
    removeCheckFailure(id);
    if (m_presentedReview && m_presentedReview->id == id)
        setPresentedReview(std::nullopt);
    // Comes last, so that listeners find the review and the check failure already cleared.
    if (stopping)
        Q_EMIT runningChanged(id);
}

void AppModel::setJob(const QUuid &id, const Job &job)
{
    const auto old = m_jobs.constFind(id);
    const bool added = old == m_jobs.cend();
    // Must precede the insert, which overwrites the old entry. The old task is not told to stop
    // here.
    if (!added)
        retire(*old);
    m_jobs.insert(id, job);
    // Going from password read to check to worker replaces an existing job, so only the first of
    // them announces a change.
    if (added)
        Q_EMIT runningChanged(id);
}

void AppModel::launchWorker(const Profile &profile, const QString &secret, const QUuid &generation,
                            const std::shared_ptr<TransferControl> &control)
{
    const QUuid id = profile.id;
    // Read now: after a review download this is the baseline it has saved.
    const SyncWorker worker(profile, secret, control, savedBaseline(id), workerEvents(id, generation));
    const BackgroundTask task = BackgroundTask::start([worker](std::stop_token stop) { worker.run(stop); });
    setJob(id, Job{generation, task, control});

    editStatus(id, [](ProfileStatus &status) {
        status.active = true;
        status.failed = false;
    });
    removeCheckFailure(id);
    log(id, profile.needsDownload ? QStringLiteral("Starting initial server download.")
                                  : QStringLiteral("Watching started."));
}

std::function<void(const WorkerEvent &)> AppModel::workerEvents(const QUuid &id, const QUuid &generation)
{
    // Runs on the main thread (the worker hands every event over there).
    return [model = QPointer<AppModel>(this), id, generation](const WorkerEvent &event) {
        if (model && model->holdsGeneration(id, generation))
            model->receive(event, id);
    };
}

// False without a job, and false after a restart: if a job with generation A is stopped and one
// with B is started, results marked A are dropped although the profile runs again.
bool AppModel::holdsGeneration(const QUuid &id, const QUuid &generation) const
{
    const auto job = m_jobs.constFind(id);
    return job != m_jobs.cend() && job->generation == generation;
}

Baseline AppModel::savedBaseline(const QUuid &id) const
{
    // A profile without an entry gets an empty baseline.
    return m_state.baselines.value(uuidText(id));
}

RemoteDates AppModel::savedRemoteDates(const QUuid &id) const
{
    if (!m_state.remoteDates)
        return {};
    return m_state.remoteDates->value(uuidText(id));
}

} // namespace corvane
