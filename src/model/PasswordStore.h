#pragma once

#include <QString>
#include <QUuid>

namespace corvane {

// Profile passwords in the user's keyring (Secret Service), one item per
// profile. Static operations only; raises SyncError ("Keyring: …").
class PasswordStore {
public:
    PasswordStore() = delete;

    static const QString &service();
    static void save(const QString &password, const QUuid &profile);
    static QString read(const QUuid &profile);
    static void remove(const QUuid &profile);
};

} // namespace corvane
