#pragma once

// Folders, stores and waits for the application model's tests.

#include "ActivityLines.h"
#include "EventWait.h"
#include "ProfileFolder.h"
#include "engine/AppModel.h"
#include "model/Profile.h"
#include "model/StateStore.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace corvane::test {

// A profile folder whose state file the test can break.
class ModelFolder : public ProfileFolder {
public:
    QString stateFile() const { return storeFolder() + QStringLiteral("/profiles.json"); }

    // Puts a folder where the state file belongs, so that every write of
    // it fails (the tests run as root: permission bits would not stop it).
    void breakStateFile() const;
    void repairStateFile() const;
};

// A valid, switched-off plain-FTP profile over localFolder that reaches
// nothing: its server check fails at once and is retried.
Profile offlineProfile(const QString &localFolder, const QString &name = QStringLiteral("Site"));

// A loopback port on which nothing listens.
int closedPort();

void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
void setModified(const QString &path, double secondsSince1970);

// Whether the keyring holds a password for the profile; raises the
// keyring's error when it cannot tell.
bool inKeyring(const QUuid &id);

} // namespace corvane::test
