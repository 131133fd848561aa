#pragma once

#include "editor/EditorOpening.h"
#include "model/Profile.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class QDialog;
class QMessageBox;
class QWidget;

namespace corvane {

class AppModel;
class RemoteChangesView;

// Every modal presentation of the main window: the editor sheet, the review
// sheet bound to the model's presented review, the alert bound to the
// model's alert text, and the remove confirmation. Every opener calls it
// directly (the window's buttons and the application's notifications alike),
// and it alone knows what is shown.
//
// The review sheet reads as nothing while the editor is shown: a review the
// model offers meanwhile waits, and one on screen is taken away (the model
// keeps it) and comes back in a new sheet when the editor closes. There is
// one review sheet per review id. The alert is parented to the modal
// dialog on top, else to the window, and any way of dismissing it clears the
// model's alert. Nothing shows while the window is hidden; what arrives then
// shows when the window is opened again.
//
// Object names: "alertBox" (its button "alertOk"), "removeConfirmation" (its
// buttons "removeProfile" and "cancelRemove"); the review sheet's own names
// are listed in RemoteChangesView.
class SheetPresenter final : public QObject {
    Q_OBJECT

public:
    // Builds the editor dialog, parented to the given window.
    using EditorMaker = std::function<QDialog *(QWidget *window)>;

    SheetPresenter(QWidget &window, AppModel &model);
    ~SheetPresenter() override;

    // The profile editor as the editor sheet: on editing, or on a new
    // profile when there is none, opening as asked.
    void openEditor(const std::optional<Profile> &editing, editor::EditorOpening opening);
    // The new-profile action: the editor on a new profile, on its form.
    void newProfile();
    // The edit-contents action: the editor on the model's current copy of
    // that profile with its sync-contents picker over it; nothing for a null
    // or unknown identifier.
    void editContents(QUuid id);
    // Shows the editor the maker builds, as a window-modal sheet that
    // closes itself. While one is shown, another request only brings it to
    // the front. Asked for before the saved profiles are loaded, it shows
    // once they are: an editor could otherwise save over a state not yet
    // read.
    void presentEditor(const EditorMaker &make);
    bool editorShown() const { return m_editorShown; }
    // What the editor on screen was opened on and how; after it closes,
    // what the last one was (nothing resets them).
    const std::optional<Profile> &editing() const { return m_editing; }
    editor::EditorOpening opening() const { return m_opening; }

    // Asks whether to remove this profile; "Remove profile" removes exactly
    // it, whatever is selected by then. Its keyring item is deleted first,
    // on a background task, with the busy cursor over the window meanwhile;
    // the model then forgets the profile. Either step's failure becomes the
    // alert (a keyring failure keeps the profile).
    void confirmRemove(QUuid id);
    // The remove confirmation is shown.
    bool removing() const;

    // The presentations on screen, for tests and screenshots.
    QDialog *editor() const;
    RemoteChangesView *reviewSheet() const;
    QMessageBox *alertBox() const;
    QMessageBox *removeConfirmation() const;

Q_SIGNALS:
    void editorShownChanged(bool shown);
    // The remove confirmation closed, whichever button closed it.
    void removeConfirmationClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Brings the presentations in line with the model and the window.
    void update();
    void updateReview();
    void updateAlert();
    void editorClosed();
    // Takes away the alert when it hangs from a dialog that goes away.
    void releaseAlertFrom(QWidget *dialog);
    void removeConfirmed(QUuid id);
    // Shows the dialog over the window when the window is visible, hides
    // it when not.
    void present(QDialog *dialog) const;
    bool windowVisible() const;

    QWidget &m_window;
    AppModel &m_model;
    QPointer<QDialog> m_editor;
    bool m_editorShown = false;
    std::optional<Profile> m_editing;
    editor::EditorOpening m_opening = editor::EditorOpening::form;
    // The editor asked for while the model loads.
    EditorMaker m_editorAfterLoading;
    QPointer<RemoteChangesView> m_review;
    QPointer<QMessageBox> m_alert;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace corvane
