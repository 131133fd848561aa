// The editor session's work on background tasks: reading the stored
// password, the connection test, and saving with its scan and keyring write.

#include "editor/EditorSession.h"

#include "engine/AppModel.h"
#include "engine/BackgroundKeyring.h"
#include "engine/BackgroundTask.h"
#include "engine/HandBack.h"
#include "engine/MainThread.h"
#include "model/Errors.h"
#include "model/Scan.h"
#include "transport/FTPTransport.h"
#include "transport/TransferControl.h"

#include <QPointer>

namespace corvane::editor {

bool EditorSession::load()
{
    if (m_loadStarted)
        return false;
    m_loadStarted = true;
    if (!m_original) {
        finishLoading(QString(), std::nullopt);
        return true;
    }
    m_startOnSave = m_original->enabled;
    m_downloadFirst = m_original->needsDownload;
    if (const std::optional<QString> known = m_model.sessionPassword(m_original->id)) {
        finishLoading(*known, std::nullopt);
        return true;
    }
    Q_EMIT changed();
    const QUuid id = m_original->id;
    BackgroundKeyring::read(id, this, [this, id](const QString &stored, const std::optional<QString> &error) {
        finishLoading(error ? QString() : m_model.keepReadPassword(id, stored), error);
    });
    return true;
}

void EditorSession::finishLoading(const QString &password, const std::optional<QString> &error)
{
    // What the user typed while the keyring was being read stays.
    if (m_password.isEmpty())
        m_password = password;
    if (error)
        m_message = Message{*error, false};
    m_phase = Phase::idle;
    Q_EMIT changed();
    Q_EMIT loaded();
}

void EditorSession::testConnection()
{
    if (!canTestOrSave())
        return;
    Profile copy = m_draft;
    copy.needsDownload = false;
    const std::optional<Profile> checked = validatedOrShowProblem(copy);
    if (!checked)
        return;
    m_control = std::make_shared<TransferControl>();
    m_phase = Phase::testing;
    m_message.reset();
    Q_EMIT changed();

    // The result comes back only while this session exists. A test cut off
    // (Cancel, the window going away) leaves no message: nobody asked to see
    // its cancellation.
    auto report = handBackTo(this, [this](bool ok, int count, QString error, bool cancelled) {
        m_phase = Phase::idle;
        if (!cancelled)
            m_message = Message{ok ? connectedMessage(count) : error, ok};
        Q_EMIT changed();
        Q_EMIT testFinished();
    });
    BackgroundTask::start([transport = FTPTransport(*checked, m_password, m_control), control = m_control,
                           report](std::stop_token) {
        try {
            const int count = transport.test();
            report(true, count, QString(), false);
        } catch (const std::exception &error) {
            report(false, 0, localizedDescription(error), control->stopped());
        }
    });
}

// One save under way, on the values taken when it began: the scan when a
// fresh baseline is needed, the model's check, the keyring write when the
// password changed, and the model's save. It goes on when its session has
// gone, and tells the session the outcome while it exists.
struct EditorSession::SaveRun {
    QPointer<AppModel> model;
    QPointer<EditorSession> session;
    Profile profile;
    QString password;
    std::optional<Baseline> baseline;

    static void scan(SaveRun run)
    {
        BackgroundTask::start([run = std::move(run)](std::stop_token) mutable {
            QString error;
            try {
                run.baseline = corvane::scan(run.profile);
            } catch (const std::exception &failure) {
                error = localizedDescription(failure);
            }
            MainThread::post([run = std::move(run), error] {
                if (error.isEmpty())
                    writePassword(run);
                else
                    finish(run, error);
            });
        });
    }

    static void writePassword(const SaveRun &run)
    {
        if (!run.model) {
            finish(run, QString());
            return;
        }
        bool writes = false;
        try {
            writes = run.model->saveWritesKeyring(run.profile, run.password);
        } catch (const std::exception &failure) {
            finish(run, localizedDescription(failure));
            return;
        }
        if (!writes) {
            store(run);
            return;
        }
        BackgroundKeyring::save(run.password, run.profile.id, run.model, [run](const std::optional<QString> &error) {
            if (error)
                finish(run, *error);
            else
                store(run);
        });
    }

    static void store(const SaveRun &run)
    {
        QString error;
        if (run.model) {
            try {
                run.model->save(run.profile, run.password, run.baseline, AppModel::KeyringStep::doneByCaller);
            } catch (const std::exception &failure) {
                error = localizedDescription(failure);
            }
        }
        finish(run, error);
    }

    static void finish(const SaveRun &run, const QString &error)
    {
        if (run.session)
            run.session->finishSave(error.isEmpty() && run.model, error);
    }
};

void EditorSession::save()
{
    if (!canTestOrSave())
        return;
    Profile copy = m_draft;
    copy.enabled = m_startOnSave;
    copy.needsDownload = m_downloadFirst;
    if (copy.requiresDownloadSelection()) {
        Q_EMIT pickerWanted(PickerMode::initialDownload);
        return;
    }
    std::optional<Profile> checked = validatedOrShowProblem(copy);
    if (!checked)
        return;
    const bool freshBaseline = needsFreshBaseline(m_original, *checked);
    m_phase = Phase::saving;
    m_message.reset();
    Q_EMIT changed();

    SaveRun run{&m_model, this, std::move(*checked), m_password, std::nullopt};
    if (freshBaseline)
        SaveRun::scan(std::move(run));
    else
        MainThread::post([run = std::move(run)] { SaveRun::writePassword(run); });
}

void EditorSession::finishSave(bool saved, const QString &error)
{
    m_phase = Phase::idle;
    if (!saved)
        m_message = Message{error, false};
    Q_EMIT changed();
    Q_EMIT saveFinished(saved);
}

} // namespace corvane::editor
