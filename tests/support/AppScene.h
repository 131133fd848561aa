#pragma once

// The application under test: the real Application (model, main window,
// tray item and sheets) over a store in a temporary folder, with session
// passwords, so that nothing reaches the keyring unless a test asks for it.
// Each test file adds only its cases, and finds, clicks and types by object
// name (Named.h).

#include "LoopbackProfile.h"
#include "Named.h"
#include "ProfileFolder.h"

#include "app/process/Application.h"
#include "engine/AppModel.h"

#include <QList>
#include <QMap>
#include <QUuid>

#include <memory>
#include <optional>

namespace corvane::test {

// The session password of every profile a scene saves.
inline const QString password = QStringLiteral("secret");

// Saves the profiles into the folder's store.
void saveProfiles(const ProfileFolder &folder, const QList<Profile> &profiles);

class AppScene {
public:
    // Launched as the program is: over the user's data folder and keyring,
    // the saved profiles read after the window's first frame.
    struct AsLaunched {};
    // What the scene puts together: the whole application, or for the
    // window's own tests the model with its main window (and tray item),
    // wired to nothing else, so that no sheet opens over them.
    enum class Parts { application, window, windowAndTray };

    // Over a temporary folder of its own, holding no profiles yet.
    explicit AppScene(QMap<QUuid, QString> sessionPasswords = {});
    // Over folder's store once the profiles are saved into it, each with
    // the session password; loaded at once or, with Loading::onRequest,
    // after the window's first frame.
    AppScene(const ProfileFolder &folder, const QList<Profile> &profiles,
             AppModel::Loading loading = AppModel::Loading::whenMade);
    AppScene(const ProfileFolder &folder, const QList<Profile> &profiles, Parts parts);
    explicit AppScene(AsLaunched);
    // Stops the model's jobs.
    ~AppScene();

    AppScene(const AppScene &) = delete;
    AppScene &operator=(const AppScene &) = delete;

    // Shows the window and the tray item, and waits until the window is on
    // the screen.
    void show();

    // The application; only with Parts::application.
    Application &app();
    AppModel &model();
    MainWindow &window();
    // Only with Parts::application.
    SheetPresenter &presenter() { return app().sheets(); }
    // Not with Parts::window.
    Tray &tray();
    Notifications &notifications();
    // The scene's folder: its own, or the one it was made over. Not for a
    // launched scene.
    const ProfileFolder &folder() const { return *m_folder; }

    // The window's first object of that name and type, or null.
    template <class T = QWidget>
    T *find(QAnyStringView name) { return child<T>(&window(), name); }
    void click(QAnyStringView name) { test::click(find(name)); }
    void retype(QAnyStringView name, const QString &text) { test::retype(find<QLineEdit>(name), text); }

    // Clicks the sidebar row of the profile; false when the sidebar shows
    // none.
    bool selectInSidebar(const QUuid &id);

private:
    // The parts of Parts::window and Parts::windowAndTray.
    struct Window {
        AppModel model;
        Notifications notifications;
        MainWindow window{model, notifications};
        std::optional<Tray> tray;

        Window(const StateStore &store, QMap<QUuid, QString> sessionPasswords, bool withTray);
    };

    std::unique_ptr<ProfileFolder> m_ownFolder;
    const ProfileFolder *m_folder = nullptr;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<Window> m_window;
};

} // namespace corvane::test
