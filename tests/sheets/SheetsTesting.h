#pragma once

// A main window with its sheet presenter over a model on a temporary store,
// and, against the loopback fixture, a profile whose server check finds
// newer server files. Folders, files and offline profiles come from the
// application model's test support.

#include "ModelTestSupport.h"

#include "app/Application.h"
#include "app/SheetPresenter.h"
#include "engine/AppModel.h"
#include "model/Profile.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace corvane::test {

// The files below a local folder's backup folder: each one's path below its
// UUID folder, with its content.
QMap<QString, QByteArray> backups(const QString &localFolder);

// The window, the model and the presenter of one test.
class SheetScene {
public:
    // Session passwords keep the model's profiles off the keyring, except
    // for removal, which always clears the keyring item.
    explicit SheetScene(QMap<QUuid, QString> sessionPasswords = {});
    ~SheetScene();

    AppModel &model() { return *m_model; }
    QMainWindow &window() { return m_window; }
    SheetPresenter &presenter() { return *m_presenter; }
    ModelFolder &folder() { return m_folder; }
    void showWindow();

private:
    ModelFolder m_folder;
    std::unique_ptr<AppModel> m_model;
    QMainWindow m_window;
    std::unique_ptr<SheetPresenter> m_presenter;
};

// The whole application over a model on a temporary store, its window
// shown.
class AppScene {
public:
    explicit AppScene(QMap<QUuid, QString> sessionPasswords = {});
    ~AppScene();

    Application &app() { return m_app; }
    AppModel &model() { return m_app.model(); }
    MainWindow &window() { return m_app.window(); }
    ModelFolder &folder() { return m_folder; }
    // Clicks the sidebar row of the profile; false when the sidebar shows
    // none.
    bool selectInSidebar(const QUuid &id);

private:
    ModelFolder m_folder;
    Application m_app;
};

// Three files below a server folder of the test's own, each newer on the
// server than its local copy: "a.txt" and "b.txt", and "c.txt", which also
// changed locally since the last sync. start() saves a switched-on profile
// over both whose baseline is the local copies before c.txt changed; its
// server check then finds the three.
class NewerOnServer {
public:
    NewerOnServer();
    ~NewerOnServer();

    const Profile &profile() const { return m_profile; }
    QString password() const;
    QString localFile(const QString &name) const { return m_profile.localFolder + QLatin1Char('/') + name; }
    QString serverFile(const QString &name) const { return m_serverFolder + QLatin1Char('/') + name; }
    // Saves the profile with the local baseline; the check starts.
    void start(AppModel &model);
    // Runs the event loop until the model holds the profile's review.
    bool waitForReview(AppModel &model);

private:
    ModelFolder m_local;
    QString m_serverFolder;
    Profile m_profile;
};

} // namespace corvane::test
