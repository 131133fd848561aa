// The profile editor's buttons: the pickers, the connection test and saving.

#include "editor/EditorRules.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/ProfileEditorWidgets.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "engine/AppModel.h"
#include "engine/BackgroundTask.h"
#include "engine/MainThread.h"
#include "kit/HandBack.h"
#include "model/Errors.h"
#include "model/Scan.h"
#include "transport/FTPTransport.h"
#include "transport/TransferControl.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

namespace corvane {

RemoteDownloadPicker *ProfileEditor::picker() const
{
    return m_picker.data();
}

QString ProfileEditor::saveButtonTitle() const
{
    return editor::saveButtonTitle({m_busy, m_downloadFirst, m_startOnSave, m_original.has_value()},
                                   m_draft.initialDownloadSelection);
}

void ProfileEditor::showProblem(const QString &text)
{
    m_testOK = false;
    m_message = text;
    refresh();
}

std::optional<Profile> ProfileEditor::validatedOrShowProblem(const Profile &copy)
{
    try {
        return copy.validated();
    } catch (const std::exception &error) {
        showProblem(localizedDescription(error));
        return std::nullopt;
    }
}

void ProfileEditor::openPicker(editor::PickerMode mode)
{
    // One picker at a time; one that has closed may still await deletion.
    if (m_picker && m_picker->isVisible())
        return;
    Profile copy = m_draft;
    copy.needsDownload = false;
    m_message.reset();
    const bool forSync = mode == editor::PickerMode::syncContents;
    m_browsingForSync = forSync;
    m_browsingProfile = validatedOrShowProblem(copy);
    if (!m_browsingProfile)
        return;
    refresh();

    auto *picker = new RemoteDownloadPicker(
        *m_browsingProfile, m_ui->password->text(),
        editor::pickerStartSelection(m_draft, m_original, mode), mode,
        [this, mode](const DownloadSelection &selection) { applyPicked(mode, selection); }, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::finished, this, [this] { m_browsingProfile.reset(); });
    m_picker = picker;
    picker->open();
}

void ProfileEditor::applyPicked(editor::PickerMode mode, const DownloadSelection &selection)
{
    const bool downloadFirst = editor::applyPickedSelection(m_draft, m_original, mode, selection, m_downloadFirst);
    // The draft already holds an initial-download selection, so turning the
    // switch on here opens no second picker.
    m_ui->downloadFirst->setChecked(downloadFirst);
    m_downloadFirst = downloadFirst;
    refresh();
}

void ProfileEditor::testConnection()
{
    if (m_busy || m_testBusy || !m_loaded)
        return;
    Profile copy = m_draft;
    copy.needsDownload = false;
    const std::optional<Profile> checked = validatedOrShowProblem(copy);
    if (!checked)
        return;
    const Profile &validated = *checked;
    const QString password = m_ui->password->text();
    m_control = std::make_shared<TransferControl>();
    m_testBusy = true;
    m_message.reset();
    refresh();

    // The result comes back only while this editor exists. A test cut off
    // (Cancel, the window going away) leaves no message: nobody asked to see
    // its cancellation.
    auto report = kit::handBackTo(this, [this](bool ok, int count, QString error, bool cancelled) {
        m_testBusy = false;
        if (!cancelled) {
            m_testOK = ok;
            m_message = ok ? editor::connectedMessage(count) : error;
        }
        refresh();
        Q_EMIT testFinished();
    });
    BackgroundTask::start([transport = FTPTransport(validated, password, m_control), control = m_control,
                           report](std::stop_token) {
        try {
            const int count = transport.test();
            report(true, count, QString(), false);
        } catch (const std::exception &error) {
            report(false, 0, localizedDescription(error), control->stopped());
        }
    });
}

void ProfileEditor::save()
{
    if (m_busy || m_testBusy || !m_loaded)
        return;
    Profile copy = m_draft;
    copy.enabled = m_startOnSave;
    copy.needsDownload = m_downloadFirst;
    if (copy.requiresDownloadSelection()) {
        chooseDownloadFiles();
        return;
    }
    const std::optional<Profile> checked = validatedOrShowProblem(copy);
    if (!checked)
        return;
    const Profile &validated = *checked;
    const bool freshBaseline = editor::needsFreshBaseline(m_original, validated);
    const QString password = m_ui->password->text();
    m_busy = true;
    m_message.reset();
    refresh();

    // The model's save happens even when this window has gone meanwhile;
    // its outcome reaches the window only while it exists.
    const auto store = [model = QPointer<AppModel>(&m_model), editor = QPointer<ProfileEditor>(this), validated,
                        password](const std::optional<Baseline> &baseline, const QString &scanError) {
        QString error = scanError;
        if (error.isEmpty() && model) {
            try {
                model->save(validated, password, baseline);
            } catch (const std::exception &failure) {
                error = localizedDescription(failure);
            }
        }
        if (editor)
            editor->finishSave(error.isEmpty() && model, error);
    };
    if (!freshBaseline) {
        MainThread::post([store] { store(std::nullopt, QString()); });
        return;
    }
    BackgroundTask::start([validated, store](std::stop_token) {
        std::optional<Baseline> baseline;
        QString error;
        try {
            baseline = scan(validated);
        } catch (const std::exception &failure) {
            error = localizedDescription(failure);
        }
        MainThread::post([store, baseline = std::move(baseline), error] { store(baseline, error); });
    });
}

void ProfileEditor::finishSave(bool saved, const QString &error)
{
    m_busy = false;
    if (!saved) {
        m_testOK = false;
        m_message = error;
    }
    refresh();
    Q_EMIT saveFinished(saved);
    // A good save closes the window, shown or hidden (its main window in the
    // tray); one that was closed while its save ran has already said so.
    if (saved && !m_closed)
        accept();
}

} // namespace corvane
