#pragma once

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
// Call on the main thread.
class BackgroundKeyring {
public:
    BackgroundKeyring() = delete;

    using Done = std::function<void(std::optional<QString> error)>;
    using ReadDone = std::function<void(QString password, std::optional<QString> error)>;

    static void read(const QUuid &profile, QObject *context, ReadDone done);
    static void save(const QString &password, const QUuid &profile, QObject *context, Done done);
    static void remove(const QUuid &profile, QObject *context, Done done);
};

} // namespace corvane
