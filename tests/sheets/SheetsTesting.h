#pragma once

// The application scene for the sheets, and, against the loopback fixture,
// a profile whose server check finds newer server files. Folders, files and
// offline profiles come from the application model's test support.

#include "AppScene.h"
#include "ModelTestSupport.h"

#include "engine/AppModel.h"
#include "model/Profile.h"

#include <QByteArray>
#include <QString>

namespace corvane::test {

// The files below a local folder's backup folder: each one's path below its
// UUID folder, with its content.
QMap<QString, QByteArray> backups(const QString &localFolder);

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
