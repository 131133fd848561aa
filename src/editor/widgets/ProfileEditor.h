#pragma once

#include "editor/EditorRules.h"
#include "model/DownloadSelection.h"
#include "model/Profile.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

namespace corvane {

class AppModel;
class RemoteDownloadPicker;
class TransferControl;

namespace kit {
class BusyIndicator;
class SymbolView;
} // namespace kit

// The window in which the user creates a sync profile or changes a stored
// one. It edits a draft copy and leaves the model alone until a save passes;
// the connection test only lists the remote folder. Window-modal; show it
// with open(). It closes itself after a good save, also while hidden, and
// on Cancel. However it closes or is hidden (not minimised), a connection
// test still running is cancelled, leaving no message, and a picker over it
// is cancelled and closed with it; a save that has begun runs to its end.
//
// It opens with the keyboard focus in "Profile name". The folder chooser
// starts at the local folder's path, or at the home folder while the field
// is empty.
//
// The form is filled with its widgets' signals blocked and only then are
// the reactions connected, so opening a stored profile changes nothing in
// its draft (a port such as 2121 and its selections stay).
//
// objectNames (the window itself: "profileEditor"):
//   editorTitle                          "New sync profile" / "Edit sync profile"
//   editorForm                           the scrolling form (QScrollArea)
//   editorName, editorHost, editorProtocol (QComboBox), editorPort,
//   editorUsername, editorPassword       the "Connection" fields
//   editorTransportIcon, editorTransportCaption  the caption under them
//   editorRemoteFolder, editorLocalFolder, editorChooseFolder ("Choose…")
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
    // one: the stored profile as both. With openSyncContentsOnAppear the
    // sync-contents picker opens as soon as the window is shown.
    ProfileEditor(AppModel &model, Profile draft, std::optional<Profile> original, bool openSyncContentsOnAppear,
                  QWidget *parent);
    ~ProfileEditor() override;

    void setFolderChooser(FolderChooser chooser);
    // QFileDialog::getExistingDirectory, folders only.
    static std::optional<QString> chooseWithFileDialog(QWidget *parent, const QString &start);

    // The editor's state, for the windows around it and for tests.
    const Profile &draft() const { return m_draft; }
    const std::optional<Profile> &original() const { return m_original; }
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }
    bool testBusy() const { return m_testBusy; }
    const std::optional<QString> &message() const { return m_message; }
    bool testOK() const { return m_testOK; }
    bool startOnSave() const { return m_startOnSave; }
    bool downloadFirst() const { return m_downloadFirst; }
    // The picker while one is shown.
    RemoteDownloadPicker *picker() const;
    // The default button's title as shown ("&" written "&&").
    QString saveButtonTitle() const;

    // The buttons' operations.
    void chooseSyncFiles() { openPicker(editor::PickerMode::syncContents); }
    void chooseDownloadFiles() { openPicker(editor::PickerMode::initialDownload); }
    void testConnection();
    void save();

    void done(int result) override;

Q_SIGNALS:
    // A save ended: saved, or its failure is in message().
    void saveFinished(bool saved);
    // A connection test ended; its outcome is in message() and testOK().
    void testFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Widgets;

    void buildWindow();
    QWidget *buildForm();
    void fillForm();
    void connectReactions();
    void appear();
    void connectionFieldChanged();
    void protocolChanged(int index);
    void downloadFirstChanged(bool on);
    void chooseFolder();
    void openPicker(editor::PickerMode mode);
    void applyPicked(editor::PickerMode mode, const DownloadSelection &selection);
    void showProblem(const QString &text);
    // The copy validated, or none after showing why it fails.
    std::optional<Profile> validatedOrShowProblem(const Profile &copy);
    void finishSave(bool saved, const QString &error);
    void refresh();

    AppModel &m_model;
    Profile m_draft;
    const std::optional<Profile> m_original;
    const bool m_openSyncContentsOnAppear;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_testBusy = false;
    std::optional<QString> m_message;
    bool m_testOK = false;
    bool m_startOnSave = true;
    bool m_downloadFirst = false;
    std::shared_ptr<TransferControl> m_control;
    // done() has run since the window was last shown.
    bool m_closed = false;
    std::optional<Profile> m_browsingProfile;
    bool m_browsingForSync = false;
    QPointer<RemoteDownloadPicker> m_picker;
    FolderChooser m_chooseFolder;
    std::unique_ptr<Widgets> m_ui;
};

} // namespace corvane
