#include "ShellTestSupport.h"

#include "model/SavedState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTcpSocket>
#include <QTest>

#include <stdexcept>

namespace corvane::test {

Profile loopbackProfile(const QString &localFolder, int port, const QString &name)
{
    Profile profile;
    profile.name = name;
    profile.host = QStringLiteral("127.0.0.1");
    profile.port = port;
    profile.transport = TransferProtocol::ftp;
    profile.username = QStringLiteral("tester");
    profile.remoteFolder = QStringLiteral("/site");
    profile.localFolder = localFolder;
    return profile;
}

int closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot find a free port");
    return server.serverPort();
}

Profile failingProfile(const ShellFolder &folder)
{
    Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
    profile.enabled = true;
    return profile;
}

void saveProfiles(const ShellFolder &folder, const QList<Profile> &profiles)
{
    SavedState state;
    state.profiles = profiles;
    folder.store().save(state);
}

std::unique_ptr<AppModel> modelWith(const ShellFolder &folder, const QList<Profile> &profiles)
{
    saveProfiles(folder, profiles);
    QMap<QUuid, QString> passwords;
    for (const Profile &profile : profiles)
        passwords.insert(profile.id, password);
    return std::make_unique<AppModel>(false, folder.store(), passwords);
}

ShownWindow::ShownWindow(AppModel &model) : window(model, notifications)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

SilentServer::SilentServer()
{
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
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && !m_atQuit)
        m_atQuit = m_probe();
    return false;
}

} // namespace corvane::test
