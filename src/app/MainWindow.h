#pragma once

#include "model/Profile.h"

#include <QMainWindow>

#include <optional>

class QAction;
class QStackedWidget;
class QToolBar;

namespace corvane {

class AppModel;
class EmptyState;
class Notifications;
class ProfileDetail;
class Sidebar;

// The main window "Corvane": the sidebar beside the detail column, which
// shows the selected profile's detail pane under its toolbar ("Open local
// folder", "Edit profile", "Remove profile"), or the empty state; and the
// File menu with "New Sync Profile…" (Ctrl+N) and "Quit Corvane" (Ctrl+Q;
// the application gives that key to every one of its windows).
//
// It keeps the view state of the editor and the remove confirmation but
// presents neither itself: every opener of the editor sets editSyncContents,
// editing and showingEditor, in that order, and emits editorRequested (also
// while the editor is already shown: the opener then only overwrites the
// two values); "Remove profile" sets removing and emits removeRequested
// with the profile selected at that moment. Whoever presents them reports
// back through setEditorShown() and setRemoving().
//
// Closing the window only hides it and emits closed(); the application
// decides whether that quits.
//
// objectNames: "mainWindow", "fileMenu", "newSyncProfileAction",
// "quitAction", "mainSplitter", "detailStack", "profileToolBar",
// "openLocalFolderAction", "editProfileAction", "removeProfileAction" (their
// tool buttons the same names with "Button" appended); the sidebar, empty
// state and detail pane list theirs.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(AppModel &model, Notifications &notifications, QWidget *parent = nullptr);

    // --- View state --------------------------------------------------------
    const std::optional<Profile> &editing() const { return m_editing; }
    bool showingEditor() const { return m_showingEditor; }
    bool removing() const { return m_removing; }
    bool editSyncContents() const { return m_editSyncContents; }
    void setEditorShown(bool shown);
    void setRemoving(bool removing);

    // --- Actions -----------------------------------------------------------
    // The new-profile action: a new profile, without the sync-contents picker.
    void newProfile();
    // Brings the window back and to the front.
    void showAndRaise();

    QAction *quitAction() const { return m_quit; }
    QAction *newSyncProfileAction() const { return m_newSyncProfile; }
    Sidebar *sidebar() const { return m_sidebar; }
    // The pages of the detail column, each made the first time it shows
    // (none before then).
    ProfileDetail *detail() const { return m_detail; }
    EmptyState *emptyState() const { return m_empty; }
    QToolBar *profileToolBar() const { return m_toolBar; }
    // What the detail's footer says of closing the window: that it keeps
    // Corvane in the system tray, or that it quits.
    void setClosingKeepsRunning(bool keepsRunning);

Q_SIGNALS:
    void editorRequested(std::optional<Profile> editing, bool editSyncContents);
    void removeRequested(QUuid id);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    QWidget *buildDetailColumn();
    EmptyState *emptyPage();
    QWidget *profilePage();
    void openEditor(std::optional<Profile> editing, bool syncContents);
    void editContents(QUuid id);
    void showDetail();
    // A status change of one profile: only the status and activity of the
    // pane when it shows that profile already, all of it otherwise.
    void showStatus(const QUuid &id);

    AppModel &m_model;
    Notifications &m_notifications;
    std::optional<Profile> m_editing;
    bool m_showingEditor = false;
    bool m_removing = false;
    bool m_editSyncContents = false;

    Sidebar *m_sidebar = nullptr;
    QStackedWidget *m_stack = nullptr;
    EmptyState *m_empty = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_profilePage = nullptr;
    ProfileDetail *m_detail = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_newSyncProfile = nullptr;
    QAction *m_quit = nullptr;
    bool m_closingKeepsRunning = true;
};

} // namespace corvane
