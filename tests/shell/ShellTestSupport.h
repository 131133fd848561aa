#pragma once

// Models, profiles and servers for the shell's widget tests, over the
// application scene.

#include "AppScene.h"
#include "EventWait.h"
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

namespace corvane::test {

// A temporary folder with a state store and local folders for profiles.
using ShellFolder = ProfileFolder;

// A loopback profile switched on, for the new local folder "a", on
// closedPort(): its server check fails at once.
Profile failingProfile(const ShellFolder &folder);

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

} // namespace corvane::test
