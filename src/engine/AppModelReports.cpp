/*
 * Applies one worker report at a time to the model. Status and activity reports return early,
 * before the save; the others change m_state where needed and then share a single persist() call.
 * A failed save goes to failedSave, which stops the job, so a caller with several reports to apply
 * has to test the generation again between calls, as applyReplacement does.
 */
#include "engine/AppModel.h"

#include "engine/StatusTexts.h"
#include "model/Errors.h"

#include <QDateTime>
#include <QScopedValueRollback>

#include <algorithm>

namespace corvane {

void AppModel::receive(const WorkerEvent &event, const QUuid &id)
{
    // The rollback restores the earlier value on each way out, early returns included; the flag is
    // still set during the stop and restart at the end.
    const QScopedValueRollback applying(m_applyingReport, true);
    const QString key = uuidText(id);

    if (const auto *report = event.as<WorkerEvent::Status>()) {
        editStatus(id, [&](ProfileStatus &status) {
            status.title = report->title;
            status.detail = report->detail;
            status.pending = report->pending;
            status.failed = report->failed;
        });
        return;
    }
    if (const auto *line = event.as<WorkerEvent::ActivityLine>()) {
        log(id, line->text, line->error);
        return;
    }

    // Every other report changes saved data and is saved at once.
    if (const auto *upload = event.as<WorkerEvent::Uploaded>()) {
        m_state.baselines[key].insert_or_assign(upload->path, upload->fingerprint);
        editStatus(id, [](ProfileStatus &status) {
            status.uploaded += 1;
            status.lastUpload = QDateTime::currentDateTimeUtc();
            // Held at zero: 3 pending become 2, while an upload reported when the count is already
            // 0 leaves 0, not -1.
            status.pending = std::max<qint64>(status.pending - 1, 0);
        });
        log(id, QString(activityTexts::uploaded) + QLatin1Char(' ') + upload->path);
    } else if (const auto *baseline = event.as<WorkerEvent::BaselineChanged>()) {
        // Replaces the profile's whole baseline, where upload and download reports set the entry
        // of a single path.
        m_state.baselines.insert(key, baseline->baseline);
    } else if (const auto *download = event.as<WorkerEvent::Downloaded>()) {
        m_state.baselines[key].insert_or_assign(download->path, download->fingerprint);
    } else if (const auto *date = event.as<WorkerEvent::ServerDate>()) {
        recordRemoteDate(date->path, date->date, id);
    } else if (event.as<WorkerEvent::DownloadFinished>()) {
        if (Profile *stored = storedProfile(id)) {
            stored->needsDownload = false;
            Q_EMIT profilesChanged();
        }
    }

    try {
        persist();
    } catch (const std::exception &error) {
        // Returning here also skips the restart below, so watching does not begin when the cleared
        // needsDownload could not be saved.
        failedSave(id, localizedDescription(error));
        return;
    }

    if (event.as<WorkerEvent::DownloadFinished>()) {
        // Watching begins with a server check, under a new generation; what
        // the finished worker still hands over is dropped.
        stopJob(id);
        start(id);
    }
}

void AppModel::failedSave(const QUuid &id, const QString &message)
{
    stopJob(id);
    const QString detail = QStringLiteral("Could not save sync state: ") + message;
    editStatus(id, [&](ProfileStatus &status) {
        status.active = false;
        status.failed = true;
        status.title = QStringLiteral("Needs attention");
        status.detail = detail;
    });
    log(id, detail, true);
}

} // namespace corvane
