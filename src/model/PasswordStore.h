#pragma once

#include <QString>
#include <QUuid>

namespace corvane {

// Profile passwords in the user's keyring (Secret Service), one item per
// profile. Static operations only; raises SyncError ("Keyring: …"), which
// tells a desktop without a keyring service, a keyring that stays locked
// and an item that is not there apart. A locked item or collection is
// unlocked through the service first, which may prompt the user and blocks
// until the prompt is answered: the windows reach it through
// BackgroundKeyring, off the main thread.
class PasswordStore {
public:
    PasswordStore() = delete;

    static const QString &service();
    static void save(const QString &password, const QUuid &profile);
    static QString read(const QUuid &profile);
    static void remove(const QUuid &profile);
};

} // namespace corvane
