#include "engine/AppModel.h"

#include "engine/MainThread.h"
#include "engine/StatusTexts.h"
#include "model/Errors.h"
#include "transport/FTPTransport.h"

#include <QPointer>

namespace corvane {

void AppModel::showNextReview()
{
    if (m_presentedReview || m_reviews.isEmpty())
        return;
    // Offered by the canonical text of the profile identifier, not by age.
    auto first = m_reviews.cbegin();
    for (auto review = m_reviews.cbegin(); review != m_reviews.cend(); ++review) {
        if (uuidText(review.key()) < uuidText(first.key()))
            first = review;
    }
    const RemoteReview offered = *first;
    setPresentedReview(offered);
    setSelection(offered.id);
}

void AppModel::openReview(QUuid id)
{
    const auto review = m_reviews.constFind(id);
    setPresentedReview(review == m_reviews.cend() ? std::nullopt : std::optional<RemoteReview>(*review));
}

void AppModel::pauseReview(QUuid id)
{
    if (running(id))
        toggle(id);
}

void AppModel::retryCheck(QUuid id)
{
    stopJob(id);
    start(id);
}

void AppModel::startWithoutCheck(QUuid id)
{
    const std::optional<Profile> found = profile(id);
    // Skipping the comparison replaces a running job; it never starts a
    // paused profile behind its switch.
    if (!found || !running(id))
        return;
    const std::optional<QString> secret = passwordOrRead(id, [this, id] { startWithoutCheck(id); });
    if (!secret)
        return;
    stopJob(id);
    launchWorker(*found, *secret, QUuid::createUuid(), std::make_shared<TransferControl>());
    log(id, QStringLiteral("Server comparison skipped by your choice; pending local edits may replace remote copies."));
}

void AppModel::resolveReview(QUuid id, const Paths &selected)
{
    const auto pending = m_reviews.constFind(id);
    if (pending == m_reviews.cend())
        return;
    const RemoteReview review = *pending;
    const std::optional<Profile> found = profile(id);
    if (!found || !m_jobs.contains(id))
        return;
    const Job job = m_jobs.value(id);

    const std::optional<QString> secret = passwordOrRead(id, [this, id, selected] { resolveReview(id, selected); });
    if (!secret)
        return;

    // The unticked server copies are acknowledged. When that cannot be
    // saved the decision is not taken: the review stays, and so do the
    // dates recorded before it.
    const std::optional<QMap<QString, RemoteDates>> acknowledged = m_state.remoteDates;
    QList<RemoteChange> ticked;
    for (const RemoteChange &change : review.changes) {
        if (selected.contains(change.path))
            ticked.append(change);
        else
            recordRemoteDate(change.path, change.remoteDate, id);
    }
    try {
        persist();
    } catch (const std::exception &error) {
        m_state.remoteDates = acknowledged;
        setAlert(localizedDescription(error));
        return;
    }

    m_reviews.remove(id);
    Q_EMIT reviewsChanged();
    if (m_presentedReview && m_presentedReview->id == id)
        setPresentedReview(std::nullopt);

    if (ticked.isEmpty()) {
        launchWorker(*found, *secret, job.generation, job.control);
    } else {
        const QString count = QString::number(ticked.size());
        editStatus(id, [&](ProfileStatus &status) {
            status.title = statusTitles::downloadingServerChanges;
            status.detail = QStringLiteral("Replacing ") + count + QStringLiteral(" selected local files, with backups.");
        });
        const BackgroundTask download = startReviewDownload(*found, *secret, job.control, ticked, job.generation);
        setJob(id, Job{job.generation, download, job.control});
    }
    showNextReview();
}

void AppModel::recordRemoteDate(const QString &path, RemoteDate date, const QUuid &id)
{
    if (!m_state.remoteDates)
        m_state.remoteDates.emplace();
    (*m_state.remoteDates)[uuidText(id)].insert_or_assign(path, date);
}

BackgroundTask AppModel::startReviewDownload(const Profile &profile, const QString &secret,
                                             const std::shared_ptr<TransferControl> &control,
                                             const QList<RemoteChange> &ticked, const QUuid &generation)
{
    const QPointer<AppModel> model(this);
    const QUuid id = profile.id;

    return BackgroundTask::start([=](std::stop_token stop) {
        const FTPTransport transport(profile, secret, control);
        std::optional<QString> failure;
        try {
            for (const RemoteChange &change : ticked) {
                const Fingerprint installed = transport.replaceLocal(change);
                // Each file's reports are applied before the next one is replaced.
                MainThread::await(
                    [=] {
                        if (model)
                            model->applyReplacement(change, installed, id, generation);
                    },
                    stop);
                control->check();
            }
        } catch (const CancellationError &) {
            return;
        } catch (const std::exception &error) {
            failure = localizedDescription(error);
        }

        if (failure) {
            // Not retried: the user retries the check, skips it or pauses.
            MainThread::await(
                [=] {
                    if (model)
                        model->failedCheck(*failure, id, generation, false);
                },
                stop);
            return;
        }
        // The worker reads the baseline these reports have saved, so the
        // replaced files are not uploaded back.
        MainThread::await(
            [=] {
                if (model && model->holdsGeneration(id, generation))
                    model->launchWorker(profile, secret, generation, control);
            },
            stop);
    });
}

void AppModel::applyReplacement(const RemoteChange &change, const Fingerprint &fingerprint, const QUuid &id,
                                const QUuid &generation)
{
    // Each step saves, and a failed save stops the job: the generation is
    // tested again before every step, so nothing follows such a failure.
    if (!holdsGeneration(id, generation))
        return;
    receive(WorkerEvent::downloaded(change.path, fingerprint), id);
    if (!holdsGeneration(id, generation))
        return;
    receive(WorkerEvent::remoteDate(change.path, change.remoteDate), id);
    if (!holdsGeneration(id, generation))
        return;
    log(id, QStringLiteral("Downloaded newer server copy: ") + change.path
                + QStringLiteral(" (previous local copy backed up)"));
}

} // namespace corvane
