// Stopping the model in the middle of an upload (run under with_fixture.sh,
// whose upload limit keeps the transfer under way): by the time shutdown()
// or the model's destruction returns, the upload's private folder is gone
// and its curl has been reaped.

#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "engine/AppModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Makes this process's temporary folder a fresh one while it lives, so
// that the private folders of uploads are the only "corvane-" entries.
class PrivateTemp {
public:
    PrivateTemp() : m_previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(m_dir.path())); }
    ~PrivateTemp() { qputenv("TMPDIR", m_previous); }
    PrivateTemp(const PrivateTemp &) = delete;
    PrivateTemp &operator=(const PrivateTemp &) = delete;

    QStringList privateFolders() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("corvane-*")}, QDir::Dirs | QDir::Hidden);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The children of this process that have not been reaped, by command name.
QStringList children()
{
    QStringList found;
    const QString parent = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces, the last ')' ends it.
        const QString text = QString::fromUtf8(stat.readAll());
        const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
        const QStringList rest = text.mid(close + 2).split(QLatin1Char(' '));
        if (close > 0 && rest.size() > 1 && rest[1] == parent)
            found.append(text.mid(text.indexOf(QLatin1Char('(')) + 1, close - text.indexOf(QLatin1Char('(')) - 1));
    }
    return found;
}

struct Ending {
    const char *name;
    void (*end)(std::unique_ptr<AppModel> &model);
};

class StopDuringUpload : public ::testing::TestWithParam<Ending> {};

TEST_P(StopDuringUpload, LeavesNoPrivateFolderAndNoCurlBehind)
{
    const QString site = qEnvironmentVariable("FTP_FIXTURE_SITE");
    if (site.isEmpty())
        GTEST_SKIP() << "needs the fixture (with_fixture.sh)";
    PrivateTemp temp;
    ModelFolder folder;

    const QString name = QStringLiteral("appmodel-shutdown-") + uuidText(QUuid::createUuid());
    ASSERT_TRUE(QDir().mkpath(site + QLatin1Char('/') + name));
    Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    profile.port = qEnvironmentVariable("FTP_FIXTURE_PORT").toInt();
    profile.username = qEnvironmentVariable("FTP_FIXTURE_USER");
    profile.remoteFolder = QStringLiteral("/site/") + name;
    profile.enabled = true;
    // 24 MiB at the fixture's 2 MiB/s: about 12 seconds unless stopped.
    writeFile(profile.localFolder + QStringLiteral("/big.bin"), QByteArray(24 * 1024 * 1024, 'A'));

    const QString password = qEnvironmentVariable("FTP_FIXTURE_PASSWORD");
    auto model = std::make_unique<AppModel>(false, folder.store(), QMap<QUuid, QString>{{profile.id, password}});
    model->save(profile, password, Baseline());
    ASSERT_TRUE(waitFor(30, [&] { return model->status(profile.id).title == QStringLiteral("Uploading"); }))
        << model->status(profile.id).title.toStdString() << ": " << model->status(profile.id).detail.toStdString();
    ASSERT_TRUE(waitFor(10, [&] { return !temp.privateFolders().isEmpty() && children().contains(QStringLiteral("curl")); }))
        << "the upload is not under way";

    GetParam().end(model);
    EXPECT_EQ(temp.privateFolders(), QStringList());
    EXPECT_EQ(children(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, StopDuringUpload,
    ::testing::Values(Ending{"Shutdown", [](std::unique_ptr<AppModel> &model) { model->shutdown(); }},
                      Ending{"Destruction", [](std::unique_ptr<AppModel> &model) { model.reset(); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
