/*
 * Supplies a profile whose server check fails at once, a loopback server that accepts connections
 * and stays silent, and an event filter that runs a probe at the first Quit event.
 */
#include "ShellTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTcpSocket>
#include <QTest>

#include <stdexcept>

namespace corvane::test {

Profile failingProfile(const ShellFolder &folder)
{
    Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
    profile.enabled = true;
    return profile;
}

SilentServer::SilentServer()
{
    // With no port given the system picks a free one, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on the loopback address");
    // Connections are kept open by the server as its children.
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            socket->setParent(&m_server);
    });
}

QuitWatch::QuitWatch(std::function<bool()> probe) : m_probe(std::move(probe))
{
    QCoreApplication::instance()->installEventFilter(this);
}

QuitWatch::~QuitWatch()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool QuitWatch::eventFilter(QObject *watched, QEvent *event)
{
    // m_atQuit is tested for presence, not value: a recorded false also stops a second Quit from
    // running the probe.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && !m_atQuit)
        m_atQuit = m_probe();
    // False lets the quit go on as usual.
    return false;
}

} // namespace corvane::test
