/*
 * Replaces one local file with the server's newer copy, provided both still match what the
 * comparison recorded. The download goes into a part file beside the target, the old content is
 * backed up, and only then is the target replaced. Both sides are read again after the download,
 * so a change seen there raises an error with the target untouched.
 */
#include "transport/FTPTransport.h"

#include "model/Errors.h"
#include "transport/LocalFiles.h"

#include <QDir>
#include <QUuid>
#include <cmath>

namespace corvane {

namespace {

// Two server dates are the same when less than a second apart.
bool sameServerDate(RemoteDate a, RemoteDate b)
{
    // Exactly 1.0 apart already counts as changed, and so does a not-a-number.
    return std::abs(a - b) < 1.0;
}

QString parentFolder(const QString &localPath)
{
    return localPath.section(QLatin1Char('/'), 0, -2);
}

} // namespace

Fingerprint FTPTransport::replaceLocal(const RemoteChange &change) const
{
    const QString &path = change.path;
    const auto refuse = [&](const char *reason) { return SyncError::message(path + QLatin1String(reason)); };
    const auto unchangedLocally = [&](const QString &target) { return Fingerprint::read(target) == change.local; };

    m_control->check();
    // The change names the server's spelling; the local file may spell the
    // same name in another normalisation form.
    const QString spelled = localfiles::equivalentLocalPath(QDir::cleanPath(m_profile.localFolder), path);
    const QString target = safeLocalURL(spelled);
    if (!unchangedLocally(target))
        throw refuse(" changed locally after the comparison. Review it again before replacing it.");
    const RemoteDate before = modificationDate(path);
    if (!sameServerDate(before, change.remoteDate))
        throw refuse(" changed on the server after the comparison. Check again for the latest version.");

    const localfiles::PartFile part(parentFolder(target));
    // remote-time has curl give the part file the server's modification time instead of the time
    // of the download.
    run(path, false, {{QStringLiteral("output"), part.path()}, {QStringLiteral("remote-time"), std::nullopt}});
    if (!sameServerDate(modificationDate(path), before))
        throw refuse(" changed on the server during the download. The local copy was kept; check again.");

    m_control->check();
    // Called for its checks alone: a folder on the path may have become a symbolic link during the
    // download.
    safeLocalURL(spelled);
    if (!unchangedLocally(target))
        throw refuse(" was edited locally while downloading. The local edit was kept; check again.");

    // The fresh UUID gives each backup its own folder, so an earlier backup of the same path is
    // not overwritten.
    const QString backup =
        safeLocalURL(QStringLiteral(".corvane-backups/") + uuidText(QUuid::createUuid()) + QLatin1Char('/') + spelled);
    localfiles::createFolders(parentFolder(backup));
    localfiles::copyFile(target, backup);

    m_control->check();
    if (!unchangedLocally(target))
        throw refuse(" changed while making its backup. The local copy was kept; check again.");
    localfiles::replaceItem(part.path(), target);
    return Fingerprint::read(target);
}

} // namespace corvane
