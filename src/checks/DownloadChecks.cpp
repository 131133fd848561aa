/*
 * Runs real downloads from the fixture server into folders at and below the integration root and
 * compares the outcome with fixed expectations. Each scenario prepares a local folder and a
 * profile, makes a transport from them, lets downloadTree run, and then looks at the paths
 * reported as installed, at the files on disk, or at both. After the download into the root
 * itself, every scenario gets its own hidden subfolder, so files installed by one cannot satisfy
 * the checks of another.
 */
#include "checks/TransportChecks.h"

#include "checks/CheckFiles.h"
#include "checks/Checks.h"
#include "checks/IntegrationSupport.h"

#include <QSet>
#include <QStringList>

namespace corvane::integration {

namespace {

// The closure keeps a reference to paths, so the list must outlive the last call. In download() it
// does, because the list is a local that lives until downloadTree has returned.
FTPTransport::Installed collectInto(QStringList &paths)
{
    return [&paths](const QString &path, const Fingerprint &) { paths.append(path); };
}

void ignoreInstalled(const QString &, const Fingerprint &)
{
}

// Downloads the whole remote folder with transport, collecting what it installs.
QStringList download(const FTPTransport &transport)
{
    QStringList installed;
    transport.downloadTree(QString(), 0, ignoreReport, collectInto(installed));
    return installed;
}

} // namespace

void downloadChecks(const Profile &fixture, const FTPTransport &ftp)
{
    const QString root = fixture.localFolder;
    // This one path holds a space, a letter that takes two bytes in UTF-8 and a '#', which would
    // start the fragment if it stood unescaped in a URL. A mistake in encoding either the remote
    // or the local name makes the content checks below fail.
    const QString cafe = QStringLiteral("nested folder/caf\u00e9 #.txt");

    // A profile that owes its download but has chosen nothing.
    const QString unconfirmed = root + QStringLiteral("/.corvane-unconfirmed-download");
    checks::createFolders(unconfirmed);
    Profile owing = fixture;
    owing.localFolder = unconfirmed;
    owing.needsDownload = true;
    const FTPTransport owingTransport = transportFor(owing, ftp);

    // Any std::exception counts as the refusal; its text is not compared. The next check relies on
    // this attempt having run: folderEntries lists hidden names too, so even a leftover temporary
    // file would show.
    Checks::expect([&] { return throws([&] { download(owingTransport); }); },
                   QStringLiteral("transport refuses initial download without explicit selection"));
    Checks::expect([&] { return folderEntries(unconfirmed).isEmpty(); },
                   QStringLiteral("unconfirmed download creates no local files"));
    Checks::expect([&] { return ftp.test() > 2; }, QStringLiteral("connect and list remote folder"));

    // The whole remote folder into the root, over a local edit, reporting as it goes.
    checks::writeFile(root + QStringLiteral("/existing.txt"), QStringLiteral("keep my local edit").toUtf8());
    // The local file was written a moment ago and so carries the current time, which is what
    // protects it from being replaced. Installed paths are ignored here because the checks below
    // look at the disk.
    ftp.downloadTree(QString(), 0, printLine, ignoreInstalled);

    Checks::expect([&] { return localFileReads(root + QStringLiteral("/existing.txt"), QStringLiteral("keep my local edit")); },
                   QStringLiteral("initial download preserves same-date or newer local files"));
    Checks::expect([&] { return localFileReads(root + QLatin1Char('/') + cafe, QStringLiteral("hello from server")); },
                   QStringLiteral("recursive UTF-8 download"));
    Checks::expect([&] { return !itemExists(root + QStringLiteral("/.env")); }, QStringLiteral("download exclusions"));
    // itemExists does not follow links, so a link that had been created locally would be found
    // even if its target did not exist.
    Checks::expect([&] { return !itemExists(root + QStringLiteral("/external-link")); },
                   QStringLiteral("remote links skipped"));
    Checks::expect([&] { return itemExists(root + QStringLiteral("/empty")); }, QStringLiteral("empty directory download"));

    // One selected nested file.
    const QString selection = root + QStringLiteral("/.corvane-selection-tests");
    checks::createFolders(selection);
    // The later scenarios reuse this profile, changing only its folder and its selection and then
    // making a new transport from it.
    Profile selective = fixture;
    selective.localFolder = selection;
    DownloadSelection nestedFile;
    nestedFile.set(cafe, true);
    selective.initialDownloadSelection = nestedFile;
    QStringList installed = download(transportFor(selective, ftp));

    // The list must match exactly, so a second installed file fails the check, and so does the
    // same file reported twice.
    Checks::expect([&] { return installed == QStringList{cafe}; }, QStringLiteral("download only a selected nested file"));
    Checks::expect([&] { return !itemExists(selection + QStringLiteral("/existing.txt")) && !itemExists(selection + QStringLiteral("/empty")); },
                   QStringLiteral("unchecked files and folders are not downloaded"));
    Checks::expect([&] { return localFileReads(selection + QLatin1Char('/') + cafe, QStringLiteral("hello from server")); },
                   QStringLiteral("selected nested file preserves relative folder structure"));

    // A selected folder with an unticked file, and a selected empty folder.
    const QString selectedFolder = root + QStringLiteral("/.corvane-selected-folder");
    checks::createFolders(selectedFolder);
    selective.localFolder = selectedFolder;
    // The entry nearest to a file decides. The accented file matches both its folder (true) and
    // its own entry (false) and stays out, while keep.txt has no entry and takes the folder's
    // true. The folder "empty" is created but does not appear among the installed paths, which
    // name files.
    selective.initialDownloadSelection = DownloadSelection(PathMap<bool>{
        {QStringLiteral("nested folder"), true}, {cafe, false}, {QStringLiteral("empty"), true}});
    installed = download(transportFor(selective, ftp));

    Checks::expect([&] { return installed == QStringList{QStringLiteral("nested folder/keep.txt")}; },
                   QStringLiteral("selected folder respects unchecked descendant files"));
    Checks::expect([&] { return itemExists(selectedFolder + QStringLiteral("/empty")); },
                   QStringLiteral("selective download includes selected empty folders"));

    // Local copies older, newer and as old as the server's, and one left out.
    const QString dated = root + QStringLiteral("/.corvane-initial-date-tests");
    const QString dateTests = dated + QStringLiteral("/date-tests");
    checks::createFolders(dateTests);
    // The older and newer dates lie 100,000,000 seconds, more than three years, on either side of
    // the equal one, so rounding or a time zone offset of some hours cannot turn one case into
    // another.
    const struct {
        const char *name;
        double modified;
    } localCopies[] = {
        {"remote-newer.txt", 1600000000},
        {"local-newer.txt", 1800000000},
        {"equal.txt", 1700000000},
        {"unchecked.txt", 1600000000},
    };
    for (const auto &copy : localCopies) {
        const QString path = dateTests + QLatin1Char('/') + QLatin1String(copy.name);
        // Local texts begin with "desktop" and the server's with "server", so the content alone
        // shows which copy survived.
        checks::writeFile(path, QByteArray("desktop ") + copy.name);
        // The date has to be set after the write, since writing moves the modification time to the
        // present.
        setModificationDate(path, copy.modified);
    }
    selective.localFolder = dated;
    // unchecked.txt has the same old local date as remote-newer.txt, so only its false entry keeps
    // it from being replaced.
    selective.initialDownloadSelection = DownloadSelection(PathMap<bool>{
        {QStringLiteral("date-tests"), true}, {QStringLiteral("date-tests/unchecked.txt"), false}});
    const FTPTransport datedTransport = transportFor(selective, ftp);
    installed = download(datedTransport);

    const auto dateFileReads = [&](const char *name, const QString &text) {
        return localFileReads(dateTests + QLatin1Char('/') + QLatin1String(name), text);
    };
    Checks::expect([&] { return dateFileReads("remote-newer.txt", QStringLiteral("server remote-newer.txt")); },
                   QStringLiteral("initial sync downloads newer server copy over older local copy"));
    Checks::expect([&] { return dateFileReads("local-newer.txt", QStringLiteral("desktop local-newer.txt")); },
                   QStringLiteral("initial sync preserves newer desktop copy"));
    Checks::expect([&] { return dateFileReads("equal.txt", QStringLiteral("desktop equal.txt")); },
                   QStringLiteral("initial sync preserves equal-date desktop copy"));
    Checks::expect([&] { return dateFileReads("unchecked.txt", QStringLiteral("desktop unchecked.txt")); },
                   QStringLiteral("initial sync leaves unchecked newer-server file alone"));
    Checks::expect(
        [&] {
            // Compared as sets because the order in which files are installed does not matter
            // here. missing.txt is the file without a local copy among those written above.
            return QSet<QString>(installed.begin(), installed.end())
                == QSet<QString>{QStringLiteral("date-tests/remote-newer.txt"), QStringLiteral("date-tests/missing.txt")};
        },
        QStringLiteral("initial sync installs only missing or newer selected server files"));
    Checks::expect(
        [&] {
            // The search goes by the last path segment at any depth, so it does not depend on how
            // the backup folder is arranged inside. The count is tested before first() is called,
            // which an empty list does not allow.
            QStringList backups;
            for (const QString &item : itemsBelow(dated + QStringLiteral("/.corvane-backups"))) {
                if (item.section(QLatin1Char('/'), -1) == QLatin1String("remote-newer.txt"))
                    backups.append(item);
            }
            return backups.size() == 1 && localFileReads(backups.first(), QStringLiteral("desktop remote-newer.txt"));
        },
        QStringLiteral("initial sync backs up replaced older desktop version"));

    // The second run uses the same transport on the folder as the first run left it. The two files
    // installed before must now count as current, or they would be reported again.
    installed = download(datedTransport);
    Checks::expect([&] { return installed.isEmpty(); },
                   QStringLiteral("resuming initial sync skips already current local files"));
}

} // namespace corvane::integration
