#pragma once

#include "model/StateStore.h"

#include <QString>
#include <QTemporaryDir>

namespace corvane::test {

// A temporary folder (symbolic links resolved) holding a store folder and
// local folders for profiles.
class ProfileFolder {
public:
    ProfileFolder();

    const QString &path() const { return m_path; }
    QString storeFolder() const { return m_path + QStringLiteral("/state"); }
    StateStore store() const { return StateStore(storeFolder()); }
    QString stateFile() const { return storeFolder() + QStringLiteral("/profiles.json"); }
    // A new empty folder below path(), for one profile's local files.
    QString localFolder(const QString &name) const;

    // Puts a folder where the state file belongs, so that every write of
    // it fails (the tests run as root: permission bits would not stop it).
    void breakStateFile() const;
    void repairStateFile() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace corvane::test
