/*
 * Puts together one of two scenes: a whole Application in m_app, or a bare model with its main
 * window in m_window. Each constructor fills exactly one of the two, and the accessors choose by
 * whether m_app is set. Where profiles are given, they are saved before anything is built over the
 * store, because the model may load them while it is being made.
 */
#include "AppScene.h"

#include "SidebarRows.h"

#include "model/SavedState.h"

#include <QCoreApplication>
#include <QListView>
#include <QTest>

#include <stdexcept>

namespace corvane::test {

namespace {

QMap<QUuid, QString> sessionPasswords(const QList<Profile> &profiles)
{
    QMap<QUuid, QString> passwords;
    for (const Profile &profile : profiles)
        passwords.insert(profile.id, password);
    return passwords;
}

} // namespace

void saveProfiles(const ProfileFolder &folder, const QList<Profile> &profiles)
{
    SavedState state;
    state.profiles = profiles;
    folder.store().save(state);
}

// Members are initialised in declaration order, so the folder exists before m_folder and the store
// are taken from it. Destruction runs backwards: the application goes before its folder is
// removed.
AppScene::AppScene(QMap<QUuid, QString> sessionPasswords)
    : m_ownFolder(std::make_unique<ProfileFolder>()), m_folder(m_ownFolder.get()),
      m_app(std::make_unique<Application>(m_folder->store(), std::move(sessionPasswords)))
{
}

AppScene::AppScene(const ProfileFolder &folder, const QList<Profile> &profiles, AppModel::Loading loading)
    : m_folder(&folder)
{
    saveProfiles(folder, profiles);
    m_app = std::make_unique<Application>(folder.store(), test::sessionPasswords(profiles), loading);
}

AppScene::AppScene(const ProfileFolder &folder, const QList<Profile> &profiles, Parts parts) : m_folder(&folder)
{
    saveProfiles(folder, profiles);
    // The two window scenes differ only in the flag that creates the tray item.
    if (parts == Parts::application)
        m_app = std::make_unique<Application>(folder.store(), test::sessionPasswords(profiles));
    else
        m_window = std::make_unique<Window>(folder.store(), test::sessionPasswords(profiles), parts == Parts::windowAndTray);
}

// m_folder stays null here, so folder() has nothing to refer to.
AppScene::AppScene(AsLaunched) : m_app(std::make_unique<Application>(Application::Profiles::saved)) {}

AppScene::~AppScene()
{
    // The body runs before any member is destroyed, so the jobs stop while window, model and
    // folder still exist.
    model().shutdown();
}

AppScene::Window::Window(const StateStore &store, QMap<QUuid, QString> sessionPasswords, bool withTray)
    : model(false, store, std::move(sessionPasswords))
{
    // The tray item takes the model and window made just before it; as the last member it is also
    // destroyed first.
    if (withTray)
        tray.emplace(model, window);
}

Application &AppScene::app()
{
    if (!m_app)
        throw std::logic_error("the scene holds no application");
    return *m_app;
}

AppModel &AppScene::model()
{
    return m_app ? m_app->model() : m_window->model;
}

MainWindow &AppScene::window()
{
    return m_app ? m_app->window() : m_window->window;
}

Tray &AppScene::tray()
{
    if (!m_app && !m_window->tray)
        throw std::logic_error("the scene holds no tray item");
    return m_app ? m_app->tray() : *m_window->tray;
}

Notifications &AppScene::notifications()
{
    return m_app ? m_app->notifications() : m_window->notifications;
}

void AppScene::show()
{
    if (m_app)
        m_app->show();
    else
        m_window->window.show();
    if (!QTest::qWaitForWindowExposed(&window()))
        throw std::runtime_error("the window did not show");
    QCoreApplication::processEvents();
}

bool AppScene::selectInSidebar(const QUuid &id)
{
    // Without a list the index stays invalid, so the function returns before the list is
    // dereferenced.
    QListView *list = sidebarList(&window());
    const QModelIndex row = list ? sidebarRowOf(*list, id) : QModelIndex();
    if (!row.isValid())
        return false;
    clickRow(*list, row);
    // A delivered click is not enough: the list must have made this row current.
    return list->currentIndex() == row;
}

} // namespace corvane::test
