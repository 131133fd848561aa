#pragma once

#include "app/process/EveryWindowShortcut.h"
#include "app/window/MainWindow.h"
#include "app/window/Notifications.h"
#include "app/sheets/SheetPresenter.h"
#include "app/tray/Tray.h"
#include "engine/AppModel.h"

namespace corvane {

class SingleInstance;
class TerminationSignals;

// The user interface of one process, made after the QApplication: the one
// application model (a demo model with --demo), the notifications, the main
// window and the system-tray item, wired together.
//
// Every way out is orderly: the model's jobs are stopped when the event
// loop is about to end, whatever ended it. Closing the window keeps the
// process while a system tray shows the item, and quits otherwise.
class Application final {
public:
    // The profiles the process works on: the saved ones, or the demo's.
    enum class Profiles { saved, demo };

    // The saved profiles are read after the window's first frame.
    explicit Application(Profiles profiles);
    // For tests: the saved profiles of the given store, with session
    // passwords, loaded at once or, with Loading::onRequest, after the
    // window's first frame.
    Application(StateStore store, QMap<QUuid, QString> sessionPasswords,
                AppModel::Loading loading = AppModel::Loading::whenMade);

    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Shows the window and the tray item; a model that has not loaded yet
    // loads once the window's first frame is on the screen.
    void show();
    // A later launch's request shows the window.
    void raiseOnRequestsFrom(SingleInstance &instance);
    // A termination signal quits through the orderly path.
    void quitOn(TerminationSignals &termination);

    AppModel &model() { return m_model; }
    Notifications &notifications() { return m_notifications; }
    MainWindow &window() { return m_window; }
    Tray &tray() { return m_tray; }
    // The window's editor sheet, review sheet, alert and remove confirmation.
    SheetPresenter &sheets() { return m_window.sheets(); }

private:
    Application(Profiles profiles, std::optional<StateStore> store, QMap<QUuid, QString> sessionPasswords,
                AppModel::Loading loading);
    void wire();

    bool m_iconTheme; // set up before any window asks for an icon
    AppModel m_model;
    Notifications m_notifications;
    MainWindow m_window;
    // Ctrl+Q in every window, the tray's menu and the sheets included.
    EveryWindowShortcut m_quitKey;
    Tray m_tray;
};

} // namespace corvane
