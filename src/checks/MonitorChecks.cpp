#include "checks/Checks.h"

#include "checks/CheckFiles.h"
#include "checks/IntegrationSupport.h"
#include "model/Errors.h"
#include "model/Scan.h"

#include <QFile>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace corvane {

namespace {

QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

// Removes one local file; raises SystemError when it cannot.
void removeFile(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot remove \"%1\"").arg(path));
}

} // namespace

// The watch worker on the integration root: edits made while no worker ran,
// atomic saves in quick succession, a resume from the recorded baseline and
// a local deletion that leaves the server copy alone.
void Checks::monitorChecks(const Profile &profile, const FTPTransport &ftp)
{
    using namespace integration;

    const QString root = profile.localFolder;
    const QString created = QStringLiteral("auto/new.txt");
    const QString createdFile = root + QStringLiteral("/auto/new.txt");
    const QString existingFile = root + QStringLiteral("/existing.txt");

    // Everything the transport checks left behind enters the baseline as it
    // is, also files that differ from their server copies: no worker uploads them.
    const auto record = std::make_shared<EventRecord>();
    record->baseline = scan(profile);

    checks::createFolders(root + QStringLiteral("/auto"));
    checks::writeFile(createdFile, utf8("created while closed"));
    checks::writeFileAtomically(existingFile, utf8("edited while closed"));

    auto worker = std::make_unique<CheckWorker>(profile, ftp.password(), record);
    waitUntil(15, [&] { return record->uploads > 1 || !record->errorTexts.isEmpty(); });

    expect([&] { return record->errorTexts.isEmpty() && record->uploads == 2; },
           QStringLiteral("watcher uploads new files and edits made while closed"));
    expect([&] { return serverFileHolds(ftp, created, QStringLiteral("created while closed")); },
           QStringLiteral("watcher sends real file contents"));

    checks::writeFileAtomically(existingFile, utf8("first rapid save"));
    checks::writeFileAtomically(existingFile, utf8("final rapid save"));
    waitUntil(12, [&] { return record->uploads > 2 || !record->errorTexts.isEmpty(); });

    expect([&] { return record->errorTexts.isEmpty() && record->uploads == 3; },
           QStringLiteral("watcher handles atomic saves"));
    expect([&] { return serverFileHolds(ftp, QStringLiteral("existing.txt"), QStringLiteral("final rapid save")); },
           QStringLiteral("watcher uploads latest stable revision"));

    worker->stop();
    pause(0.2);

    checks::writeFileAtomically(createdFile, utf8("modified while paused"));
    worker = std::make_unique<CheckWorker>(profile, ftp.password(), record);
    waitUntil(12, [&] { return record->uploads > 3 || !record->errorTexts.isEmpty(); });

    expect([&] { return record->errorTexts.isEmpty() && record->uploads == 4; },
           QStringLiteral("resuming preserves pending local changes"));

    removeFile(createdFile);
    pause(3);

    expect([&] { return serverFileHolds(ftp, created, QStringLiteral("modified while paused")); },
           QStringLiteral("watcher preserves remotely stored deleted local files"));
    expect([&] { return record->uploads == 4; }, QStringLiteral("watcher does not re-upload unchanged files"));

    worker->stop();
}

} // namespace corvane
