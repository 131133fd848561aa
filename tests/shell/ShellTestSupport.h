#pragma once

// Models, profiles and servers for the shell's widget tests.

#include "EventWait.h"
#include "ProfileFolder.h"
#include "app/MainWindow.h"
#include "app/Notifications.h"
#include "engine/AppModel.h"
#include "model/Profile.h"
#include "model/StateStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane::test {

inline const QString password = QStringLiteral("secret");

// A temporary folder with a state store and local folders for profiles.
using ShellFolder = ProfileFolder;

// A plain-FTP profile on 127.0.0.1 at port, switched off.
Profile loopbackProfile(const QString &localFolder, int port, const QString &name = QStringLiteral("Site"));

// A loopback port on which nothing listens: a check there fails at once.
int closedPort();

// A loopback profile switched on, for the new local folder "a", on
// closedPort(): its server check fails at once.
Profile failingProfile(const ShellFolder &folder);

// Saves the profiles into the folder's store.
void saveProfiles(const ShellFolder &folder, const QList<Profile> &profiles);

// Saves the profiles into the folder's store, then makes a model over it
// (which starts the enabled ones), every profile with a session password.
std::unique_ptr<AppModel> modelWith(const ShellFolder &folder, const QList<Profile> &profiles);

// The main window over a model, shown and exposed on the screen.
struct ShownWindow {
    Notifications notifications;
    MainWindow window;

    explicit ShownWindow(AppModel &model);
};

// A server that accepts connections and never says a word: a server check
// against it stays at "Checking server".
class SilentServer {
public:
    SilentServer();
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// Records, at the moment the application is asked to quit (the Quit event
// that QCoreApplication::quit() sends), what probe returns: whatever a
// quit path did before asking is seen, whatever aboutToQuit does is not.
// Empty while nobody has asked.
class QuitWatch final : public QObject {
public:
    explicit QuitWatch(std::function<bool()> probe);
    ~QuitWatch() override;
    const std::optional<bool> &atQuit() const { return m_atQuit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> m_probe;
    std::optional<bool> m_atQuit;
};

// The first child widget of that name, or null.
template <class T = QWidget>
T *child(const QObject *parent, const QString &name)
{
    return parent->findChild<T *>(name);
}

} // namespace corvane::test
