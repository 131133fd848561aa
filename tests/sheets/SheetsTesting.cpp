#include "SheetsTesting.h"

#include "model/Scan.h"
#include "model/StateStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <arpa/inet.h>
#include <cmath>
#include <fcntl.h>
#include <cstdlib>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::test {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setModified(const QString &path, double secondsSince1970)
{
    const double whole = std::floor(secondsSince1970);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(whole);
    times[0].tv_nsec = times[1].tv_nsec = long((secondsSince1970 - whole) * 1e9);
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        throw std::runtime_error("cannot set the time of " + path.toStdString());
}

TestFolder::TestFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    char *resolved = ::realpath(QFile::encodeName(m_dir.path()).constData(), nullptr);
    m_path = QFile::decodeName(resolved);
    std::free(resolved);
}

QString TestFolder::sub(const QString &name) const
{
    const QString folder = m_path + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    return folder;
}

void TestFolder::breakStateFile() const
{
    const QString file = storeFolder() + QStringLiteral("/profiles.json");
    QFile::remove(file);
    QDir().mkpath(file + QStringLiteral("/blocked"));
}

namespace {

int closedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

} // namespace

Profile offlineProfile(const QString &localFolder, const QString &name)
{
    Profile profile;
    profile.name = name;
    profile.host = QStringLiteral("127.0.0.1");
    profile.port = closedPort();
    profile.transport = TransferProtocol::ftp;
    profile.username = QStringLiteral("tester");
    profile.remoteFolder = QStringLiteral("/site");
    profile.localFolder = localFolder;
    profile.enabled = false;
    profile.needsDownload = false;
    return profile;
}

SheetScene::SheetScene(QMap<QUuid, QString> sessionPasswords)
    : m_model(std::make_unique<AppModel>(false, StateStore(m_folder.storeFolder()), std::move(sessionPasswords))),
      m_presenter(std::make_unique<SheetPresenter>(m_window, *m_model))
{
    m_window.resize(900, 650);
}

SheetScene::~SheetScene()
{
    m_model->shutdown();
    m_presenter.reset();
}

void SheetScene::showWindow()
{
    m_window.show();
    if (!QTest::qWaitForWindowExposed(&m_window))
        throw std::runtime_error("the window did not show");
    QCoreApplication::processEvents();
}

NewerOnServer::NewerOnServer()
{
    const QString site = qEnvironmentVariable("FTP_FIXTURE_SITE");
    if (site.isEmpty())
        throw std::runtime_error("needs the fixture (with_fixture.sh)");
    const QString name = QStringLiteral("sheets-") + uuidText(QUuid::createUuid());
    m_serverFolder = site + QLatin1Char('/') + name;

    m_profile = offlineProfile(m_local.sub(QStringLiteral("site")), QStringLiteral("Website"));
    m_profile.port = qEnvironmentVariable("FTP_FIXTURE_PORT").toInt();
    m_profile.username = qEnvironmentVariable("FTP_FIXTURE_USER");
    m_profile.remoteFolder = QStringLiteral("/site/") + name;
    m_profile.enabled = true;

    const double serverTime = double(QDateTime::currentSecsSinceEpoch() - 60);
    for (const QString &file : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}) {
        writeFile(serverFile(file), "server " + file.toUtf8());
        setModified(serverFile(file), serverTime);
        writeFile(localFile(file), "local " + file.toUtf8());
        setModified(localFile(file), 1000);
    }
}

NewerOnServer::~NewerOnServer()
{
    QDir(m_serverFolder).removeRecursively();
}

QString NewerOnServer::password() const
{
    return qEnvironmentVariable("FTP_FIXTURE_PASSWORD");
}

void NewerOnServer::start(AppModel &model)
{
    const Baseline baseline = scan(m_profile);
    // Changed locally after the last sync, yet still older than the server's.
    writeFile(localFile(QStringLiteral("c.txt")), "local edit of c.txt");
    setModified(localFile(QStringLiteral("c.txt")), 2000);
    model.save(m_profile, password(), baseline);
}

bool NewerOnServer::waitForReview(AppModel &model)
{
    return QTest::qWaitFor([&] { return model.reviews().contains(m_profile.id) || model.checkFailures().contains(m_profile.id); },
                           20000)
        && model.reviews().contains(m_profile.id);
}

} // namespace corvane::test
