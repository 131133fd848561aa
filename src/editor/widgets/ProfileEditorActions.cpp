// The profile editor's buttons and its binding to the session: the pickers,
// the connection test and saving.

#include "editor/EditorSession.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/ProfileEditorWidgets.h"
#include "editor/widgets/RemoteDownloadPicker.h"

namespace corvane {

void ProfileEditor::connectSession()
{
    connect(m_session, &editor::EditorSession::changed, this, &ProfileEditor::refresh);
    connect(m_session, &editor::EditorSession::loaded, this, &ProfileEditor::sessionLoaded);
    connect(m_session, &editor::EditorSession::pickerWanted, this, &ProfileEditor::openPicker);
    connect(m_session, &editor::EditorSession::testFinished, this, &ProfileEditor::testFinished);
    connect(m_session, &editor::EditorSession::saveFinished, this, &ProfileEditor::saveEnded);
}

RemoteDownloadPicker *ProfileEditor::picker() const
{
    return m_picker.data();
}

void ProfileEditor::openPicker(editor::PickerMode mode)
{
    // One picker at a time; one that has closed may still await deletion.
    if (m_picker && m_picker->isVisible())
        return;
    const std::optional<editor::EditorSession::PickerRequest> request = m_session->browse(mode);
    if (!request)
        return;
    auto *picker = new RemoteDownloadPicker(
        request->profile, request->password, request->selection, mode,
        [session = m_session, mode](const DownloadSelection &selection) { session->applyPicked(mode, selection); },
        this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    m_picker = picker;
    picker->open();
}

void ProfileEditor::testConnection()
{
    m_session->testConnection();
}

void ProfileEditor::save()
{
    m_session->save();
}

void ProfileEditor::saveEnded(bool saved)
{
    Q_EMIT saveFinished(saved);
    // A good save closes the window, shown or hidden (its main window in the
    // tray); one that was closed while its save ran has already said so.
    if (saved && !m_closed)
        accept();
}

} // namespace corvane
