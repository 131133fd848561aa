#pragma once

#include "editor/EditorOpening.h"
#include "editor/EditorRules.h"
#include "editor/FormFields.h"
#include "model/Profile.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace corvane {

class AppModel;
class RemoteDownloadPicker;

namespace editor {
class EditorSession;
} // namespace editor

namespace kit {
class BusyIndicator;
class SymbolView;
} // namespace kit

// The window in which the user creates a sync profile or changes a stored
// one, bound to an EditorSession that holds the draft and does the work:
// the window shows the session's state and hands it every edit. Window-
// modal; show it with open(). It closes itself after a good save, also
// while hidden, and on Cancel. However it closes or is hidden (not
// minimised), a connection test still running is cancelled, leaving no
// message, and a picker over it is cancelled and closed with it; a save that
// has begun runs to its end.
//
// It opens with the keyboard focus in "Profile name". The folder chooser
// starts at the local folder's path, or at the home folder while the field
// is empty.
//
// The form's lines are built from the session's table of fields and filled
// before their reactions are connected, so opening a stored profile changes
// nothing in its draft (a port such as 2121 and its selections stay).
//
// objectNames (the window itself: "profileEditor"; its session, a child
// QObject: "editorSession"):
//   editorTitle                          "New sync profile" / "Edit sync profile"
//   editorForm                           the scrolling form (QScrollArea)
//   the lines of editor::formFields()    editorName, editorHost, editorProtocol
//                                        (QComboBox), editorPort, editorUsername,
//                                        editorPassword, editorRemoteFolder,
//                                        editorLocalFolder
//   editorTransportIcon, editorTransportCaption  the caption under "Connection"
//   editorChooseFolder ("Choose…")
//   editorSyncSummary, editorEditSyncContents ("Edit sync contents…")
//   editorStartOnSave, editorDownloadFirst       the two switches (QCheckBox)
//   editorDownloadSummary, editorChooseDownload ("Choose files and folders…"),
//   editorDownloadNote, editorWatchNote  the rows under the switches
//   editorAdvanced (QToolButton, "Excluded files and folders"), editorExclusions
//   editorStatus (the status line), editorStatusIcon, editorStatusText
//   editorTest ("Test connection" / "Testing…"), editorTestBusy (its indicator)
//   editorCancel, editorSave (the default button)
// The picker it opens is a child RemoteDownloadPicker ("remoteDownloadPicker").
class ProfileEditor final : public QDialog {
    Q_OBJECT

public:
    // Asks for a folder, starting at start; nothing when the user cancels.
    // Tests replace it.
    using FolderChooser = std::function<std::optional<QString>(QWidget *parent, const QString &start)>;

    // A new profile: a fresh Profile() as draft and no original. A stored
    // one: the stored profile as both.
    ProfileEditor(AppModel &model, Profile draft, std::optional<Profile> original, editor::EditorOpening opening,
                  QWidget *parent);
    ~ProfileEditor() override;

    void setFolderChooser(FolderChooser chooser);
    // QFileDialog::getExistingDirectory, folders only.
    static std::optional<QString> chooseWithFileDialog(QWidget *parent, const QString &start);

    // The picker while one is shown.
    RemoteDownloadPicker *picker() const;

    // The buttons' operations.
    void chooseSyncFiles() { openPicker(editor::PickerMode::syncContents); }
    void chooseDownloadFiles() { openPicker(editor::PickerMode::initialDownload); }
    void testConnection();
    void save();

    void done(int result) override;

Q_SIGNALS:
    // A save ended: saved, or its failure is in the status line.
    void saveFinished(bool saved);
    // A connection test ended; its outcome is in the status line.
    void testFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Widgets;

    void buildWindow();
    QWidget *buildForm();
    void addLines(QFormLayout *layout, editor::FormSection section);
    void connectSession();
    void appear();
    void sessionLoaded();
    void protocolChosen(int index);
    void chooseFolder();
    void openPicker(editor::PickerMode mode);
    void saveEnded(bool saved);
    void refresh();

    editor::EditorSession *m_session;
    const editor::EditorOpening m_opening;
    // done() has run since the window was last shown.
    bool m_closed = false;
    QPointer<RemoteDownloadPicker> m_picker;
    FolderChooser m_chooseFolder;
    std::unique_ptr<Widgets> m_ui;
};

} // namespace corvane
