/*
 * Sets up a server folder and a local folder whose files differ in content and time, so that a
 * real server check has something to report. The constructor fills both sides, start() records the
 * baseline and hands the profile to the model, and waitForReview() runs the event loop until the
 * check has an outcome, so the calls belong in that order.
 */
#include "SheetsTesting.h"

#include "model/Scan.h"
#include "model/StateStore.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QTest>


namespace corvane::test {

QMap<QString, QByteArray> backups(const QString &localFolder)
{
    QMap<QString, QByteArray> found;
    const QString root = localFolder + QStringLiteral("/.corvane-backups");
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Dropping the first path component turns "<uuid>/css/a.txt" into "css/a.txt"; if two
        // backup folders hold the same path, the one visited last stays in the map.
        found.insert(QDir(root).relativeFilePath(path).section(QLatin1Char('/'), 1), readFile(path));
    }
    return found;
}

NewerOnServer::NewerOnServer()
{
    const QString site = qEnvironmentVariable("FTP_FIXTURE_SITE");
    if (site.isEmpty())
        throw std::runtime_error("needs the fixture (with_fixture.sh)");
    const QString name = QStringLiteral("sheets-") + uuidText(QUuid::createUuid());
    m_serverFolder = site + QLatin1Char('/') + name;

    m_profile = fixtureProfile(QStringLiteral("/site/") + name, m_local.localFolder(QStringLiteral("site")));
    m_profile.name = QStringLiteral("Website");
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
    // Scanned before c.txt is rewritten, since a later scan would take the edit into the baseline
    // and hide the local change.
    const Baseline baseline = scan(m_profile);
    // Changed locally after the last sync, yet still older than the server's.
    writeFile(localFile(QStringLiteral("c.txt")), "local edit of c.txt");
    setModified(localFile(QStringLiteral("c.txt")), 2000);
    model.save(m_profile, password(), baseline);
}

bool NewerOnServer::waitForReview(AppModel &model)
{
    // A failed check ends the wait early too; the second lookup then makes the result false.
    return QTest::qWaitFor([&] { return model.reviews().contains(m_profile.id) || model.checkFailures().contains(m_profile.id); },
                           20000)
        && model.reviews().contains(m_profile.id);
}

} // namespace corvane::test
