#pragma once

#include <QMainWindow>

#include <memory>

class QAction;
class QStackedWidget;
class QToolBar;

namespace corvane {

class AppModel;
class EmptyState;
class Notifications;
class ProfileDetail;
class SheetPresenter;
class Sidebar;

namespace kit {
class Pacer;
}

// The main window "Corvane": the sidebar beside the detail column, which
// shows the selected profile's detail pane under its toolbar ("Open local
// folder", "Edit profile", "Remove profile"), or the empty state; and the
// File menu with "New Sync Profile…" (Ctrl+N) and "Quit Corvane" (Ctrl+Q;
// the application gives that key to every one of its windows).
//
// Its sheets (the editor, the review, the alert and the remove
// confirmation) are its presenter's: every opener calls it, the
// application's notifications included, and it is what to ask about what is
// shown. "Remove profile" asks about the profile selected at that moment.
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
    ~MainWindow() override;

    // Brings the window back and to the front.
    void showAndRaise();

    SheetPresenter &sheets() const { return *m_sheets; }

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
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    QWidget *buildDetailColumn();
    EmptyState *emptyPage();
    QWidget *profilePage();
    void showDetail();
    // A status change of one profile: only the status and activity of the
    // pane when it shows that profile already, all of it otherwise.
    void showStatus(const QUuid &id);

    AppModel &m_model;
    Notifications &m_notifications;
    // Made after the window's own links to the model: once the saved
    // profiles are read, the detail shows before an editor waiting for them
    // opens over it.
    std::unique_ptr<SheetPresenter> m_sheets;

    Sidebar *m_sidebar = nullptr;
    kit::Pacer *m_reportPacer = nullptr;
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
