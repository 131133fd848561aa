#pragma once

// A main window with its sheet presenter over a model on a temporary store,
// and, against the loopback fixture, a profile whose server check finds
// newer server files.

#include "app/SheetPresenter.h"
#include "engine/AppModel.h"
#include "model/Profile.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace corvane::test {

void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
void setModified(const QString &path, double secondsSince1970);

// A temporary folder, symbolic links resolved.
class TestFolder {
public:
    TestFolder();
    const QString &path() const { return m_path; }
    QString sub(const QString &name) const; // made when missing
    QString storeFolder() const { return m_path + QStringLiteral("/state"); }
    // Puts a folder where the state file belongs, so that every save fails.
    void breakStateFile() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A switched-off profile over localFolder on a port where nothing listens.
Profile offlineProfile(const QString &localFolder, const QString &name);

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
    TestFolder &folder() { return m_folder; }
    void showWindow();

private:
    TestFolder m_folder;
    std::unique_ptr<AppModel> m_model;
    QMainWindow m_window;
    std::unique_ptr<SheetPresenter> m_presenter;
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
    TestFolder m_local;
    QString m_serverFolder;
    Profile m_profile;
};

} // namespace corvane::test
