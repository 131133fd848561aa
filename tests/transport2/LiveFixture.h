#pragma once

// What the live tests share: the fixture server of the run, a server folder
// and a local folder of each test's own, and a watch that acts the moment a
// file appears in a folder.

#include "model/Fingerprint.h"
#include "model/Profile.h"
#include "transport/FTPTransport.h"
#include "transport/UniqueFd.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

namespace corvane::testing {

// A folder on the fixture server (below "/site") and an empty local folder,
// both removed when the value goes, with a plain-FTP profile over them.
class LiveFolders {
public:
    // name: the server folder's name, unique to the test.
    explicit LiveFolders(const QString &name);
    ~LiveFolders();
    LiveFolders(const LiveFolders &) = delete;
    LiveFolders &operator=(const LiveFolders &) = delete;

    // False when the test does not run under the fixture wrapper.
    bool ready() const { return m_ready; }

    const Profile &profile() const { return m_profile; }
    FTPTransport transport() const;
    FTPTransport transport(const Profile &profile) const;

    QString local(const QString &path = QString()) const;
    // Puts a file on the server, dated secondsSince1970.
    void putOnServer(const QString &path, const QByteArray &content, double secondsSince1970) const;
    void makeServerFolder(const QString &path) const;
    // A symbolic link on the server at path, pointing at target as written.
    void linkOnServer(const QString &path, const QString &target) const;
    // A local file, dated secondsSince1970.
    void putLocally(const QString &path, const QByteArray &content, double secondsSince1970) const;

    // The names in a local folder, hidden ones included, sorted.
    QStringList localEntries(const QString &folder = QString()) const;
    QByteArray localContent(const QString &path) const;

private:
    bool m_ready = false;
    QString m_serverFolder;
    QTemporaryDir m_localParent;
    QString m_password;
    Profile m_profile;
};

// Runs action on a thread of its own as soon as a name for which match
// holds is created in folder (the watch starts in the constructor). Stops
// and joins when the value goes.
class OnCreate {
public:
    OnCreate(const QString &folder, std::function<bool(const QString &name)> match, std::function<void()> action);
    ~OnCreate();
    OnCreate(const OnCreate &) = delete;
    OnCreate &operator=(const OnCreate &) = delete;

    bool fired() const { return m_fired; }

private:
    UniqueFd m_inotify;
    UniqueFd m_wake;
    std::atomic<bool> m_fired = false;
    std::thread m_thread;
};

bool isPartFile(const QString &name);

} // namespace corvane::testing
