/*
 * Applies the form's edits to a draft profile and prepares what the pickers open with. The setters
 * write the draft, the password or a switch and then emit changed(), after which a window can read
 * the new state back. Validation works on a copy, so a refused draft keeps what the user typed and
 * only the status message changes. A connection test is reached through a shared control, which
 * outlives the session while the background task holds it.
 */
#include "editor/EditorSession.h"

#include "model/Errors.h"
#include "transport/TransferControl.h"

namespace corvane::editor {

EditorSession::EditorSession(AppModel &model, Profile draft, std::optional<Profile> original, QObject *parent)
    : QObject(parent), m_model(model), m_draft(std::move(draft)), m_original(std::move(original))
{
}

EditorSession::~EditorSession()
{
    cancelTest();
}

QString EditorSession::saveButtonTitle() const
{
    // The qualifier is needed because the member of the same name hides the free function. The
    // braces fill SaveButtonState by position, so their order must follow its fields.
    return editor::saveButtonTitle({m_phase == Phase::saving, m_downloadFirst, m_startOnSave, m_original.has_value()},
                                   m_draft.initialDownloadSelection);
}

QString EditorSession::text(const FormField &field) const
{
    switch (field.kind) {
    case FieldKind::text:
    case FieldKind::folder:
        return m_draft.*field.member;
    case FieldKind::port:
        return portText(m_draft.port);
    case FieldKind::password:
        return m_password;
    case FieldKind::protocol:
        return rawValue(m_draft.transport);
    }
    return QString();
}

void EditorSession::edit(const FormField &field, const QString &text)
{
    switch (field.kind) {
    case FieldKind::text:
    case FieldKind::folder:
        // An unchanged text must stop here: going on would drop both selections for a connection
        // field although nothing has changed.
        if (m_draft.*field.member == text)
            return;
        m_draft.*field.member = text;
        break;
    case FieldKind::port: {
        const int64_t port = portValue(text);
        // Compares numbers, not texts: with port 21 stored, 21 typed with a space after it changes
        // nothing, while an emptied line stores 0.
        if (m_draft.port == port)
            return;
        m_draft.port = port;
        break;
    }
    case FieldKind::password:
        m_password = text;
        break;
    case FieldKind::protocol:
        // The menu's entries are not typed; chooseProtocol() takes them.
        return;
    }
    if (field.clearsSelections)
        dropSelections();
    Q_EMIT changed();
}

void EditorSession::chooseProtocol(TransferProtocol protocol)
{
    m_draft.transport = protocol;
    dropSelections();
    // Every protocol change brings that protocol's port, replacing a typed one.
    m_draft.port = defaultPort(protocol);
    Q_EMIT changed();
}

void EditorSession::setExclusions(const QString &text)
{
    m_draft.exclusions = text;
    Q_EMIT changed();
}

void EditorSession::setStartOnSave(bool on)
{
    m_startOnSave = on;
    Q_EMIT changed();
}

void EditorSession::setDownloadFirst(bool on)
{
    m_downloadFirst = on;
    Q_EMIT changed();
    // Asked last, so that a window has already been told of the switch when the picker is to open.
    if (on && m_phase != Phase::loading && !m_draft.initialDownloadSelection)
        Q_EMIT pickerWanted(PickerMode::initialDownload);
}

void EditorSession::dropSelections()
{
    // The selections become absent, not empty. With the download switch still on, the button's
    // title asks for a choice again.
    m_draft.initialDownloadSelection.reset();
    m_draft.syncSelection.reset();
}

void EditorSession::showProblem(const QString &text)
{
    m_message = Message{text, false};
    Q_EMIT changed();
}

std::optional<Profile> EditorSession::validatedOrShowProblem(const Profile &copy)
{
    try {
        return copy.validated();
    } catch (const std::exception &error) {
        showProblem(localizedDescription(error));
        return std::nullopt;
    }
}

std::optional<EditorSession::PickerRequest> EditorSession::browse(PickerMode mode)
{
    // Without the owed download: browsing never fails for its missing selection.
    Profile copy = m_draft;
    copy.needsDownload = false;
    m_message.reset();
    std::optional<Profile> checked = validatedOrShowProblem(copy);
    if (!checked)
        return std::nullopt;
    Q_EMIT changed();
    return PickerRequest{mode, std::move(*checked), m_password, pickerStartSelection(m_draft, m_original, mode)};
}

void EditorSession::applyPicked(PickerMode mode, const DownloadSelection &selection)
{
    m_downloadFirst = applyPickedSelection(m_draft, m_original, mode, selection, m_downloadFirst);
    Q_EMIT changed();
}

void EditorSession::cancelTest()
{
    // Null until the first test. The phase returns to idle through the test's own report, not
    // here.
    if (m_control)
        m_control->cancel();
}

} // namespace corvane::editor
