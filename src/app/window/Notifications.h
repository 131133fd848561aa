#pragma once

#include <QObject>
#include <QUuid>

namespace corvane {

// The application's two requests to the main window's sheets: open the
// editor on a new profile ("New Sync Profile…"), and open it on a profile
// together with its sync-contents picker ("Edit sync contents…"). One
// instance, owned by the application and handed to the windows; posted and
// received on the main thread, where the window's sheet presenter answers
// them. A null identifier is "no identifier".
class Notifications final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void newCorvaneProfile();
    void editCorvaneContents(QUuid id);
};

} // namespace corvane
