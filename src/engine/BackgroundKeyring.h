#pragma once

#include "engine/BackgroundTask.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QObject;

namespace corvane {

// The password store's operations on a background task each, so that a
// keyring waiting for its unlock prompt holds up no window. Each hands its
// outcome back to the main thread, to done while context still exists: the
// store's error as its localized description, or none.
//
// A read returns its task. Stopping it abandons the read: the keyring call
// goes on, but its outcome, unless already handed over, reaches nobody.
//
// Call on the main thread.
class BackgroundKeyring {
public:
    BackgroundKeyring() = delete;

    using Done = std::function<void(std::optional<QString> error)>;
    using ReadDone = std::function<void(QString password, std::optional<QString> error)>;

    static BackgroundTask read(const QUuid &profile, QObject *context, ReadDone done);
    static void save(const QString &password, const QUuid &profile, QObject *context, Done done);
    static void remove(const QUuid &profile, QObject *context, Done done);
};

} // namespace corvane
