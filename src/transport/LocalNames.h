#pragma once

#include "transport/UniqueFd.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace corvane::localfiles {

// The names in one local folder by their NFC form, for finding the local
// spelling of a server name. The folder is read once, on the first name that
// does not exist under its own spelling; from then on the folder's change
// notifications (inotify) keep the names current, so names that appear while
// a walk is under way, also those of other programs, are seen without
// reading the folder again. Where notifications cannot be had, each such
// lookup reads the folder anew.
class LocalNames {
public:
    explicit LocalNames(QString folder);
    LocalNames(const LocalNames &) = delete;
    LocalNames &operator=(const LocalNames &) = delete;

    // The name under which `name` stands in the folder: name itself when
    // something stands there under that spelling, else the first
    // canonically equivalent name, else a null text.
    QString spelling(const QString &name);

private:
    void open();
    void readFolder();
    // Applies the notifications that arrived since the last call; false
    // when the names can no longer be trusted (the folder itself moved or
    // went, or notifications were lost).
    bool catchUp();
    void add(const QString &name);
    void remove(const QString &name);

    QString m_folder;
    UniqueFd m_notifications;
    bool m_current = false;
    QHash<QString, QStringList> m_byKey; // NFC form -> names, first found first
};

} // namespace corvane::localfiles
