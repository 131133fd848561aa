/*
 * Checks comparison, replacement, upload, cancellation and FTPS refusal against a live server, as
 * one ordered script. The steps share files: each relies on the local contents, dates and server
 * copies that earlier ones left, so they cannot be reordered freely. Set-up calls stand outside
 * Checks::expect(), and what they throw goes to the caller instead of being reported as a named
 * failed check.
 */
#include "checks/TransportChecks.h"

#include "checks/CheckFiles.h"
#include "checks/Checks.h"
#include "checks/IntegrationSupport.h"
#include "model/Scan.h"

#include <QStringList>
#include <cmath>

namespace corvane::integration {

namespace {

QStringList pathsOf(const QList<RemoteChange> &changes)
{
    QStringList paths;
    for (const RemoteChange &change : changes)
        paths.append(change.path);
    return paths;
}

// Seconds since 1970 of a server date.
double unixTime(RemoteDate date)
{
    return date + kReferenceDateOffset;
}

} // namespace

void comparisonChecks(const Profile &fixture, const FTPTransport &ftp)
{
    const QString root = fixture.localFolder;
    const QString existing = root + QStringLiteral("/existing.txt");
    const QString cafe = QStringLiteral("nested folder/caf\u00e9 #.txt");
    // Leaving out knownDates asks as if no server revision had been decided on yet.
    const auto compare = [&](const Baseline &baseline, const RemoteDates &knownDates = {}) {
        return ftp.newerRemoteFiles(baseline, knownDates, ignoreReport);
    };

    Checks::expect(
        [&] {
            // The server date is moved to the 1970 scale before the two are compared; less than a
            // second of difference passes, in either direction.
            const double server = unixTime(ftp.modificationDate(cafe));
            return std::abs(server - Fingerprint::read(root + QLatin1Char('/') + cafe).modified) < 1.0;
        },
        QStringLiteral("downloads preserve server modification dates"));
    Checks::expect([&] { return compare(scan(fixture)).isEmpty(); },
                   QStringLiteral("fresh downloads do not trigger newer-server warnings"));

    // The kept local edit, dated long before the server copy.
    setModificationDate(existing, 1000);
    // Scanned after the file was dated back, so the baseline agrees with the disk and only the
    // server side counts as changed. b2 is kept unchanged for the later comparison.
    const Baseline b2 = scan(fixture);
    const QList<RemoteChange> c1 = compare(b2);

    // The list comparison comes first: it proves there is exactly one entry before first() is
    // used.
    Checks::expect([&] { return pathsOf(c1) == QStringList{QStringLiteral("existing.txt")} && !c1.first().bothChanged; },
                   QStringLiteral("find newer remote counterpart before watching"));
    // The date passed is the one the server copy has just been reported with, so the same revision
    // must not come up again.
    Checks::expect([&] { return compare(b2, RemoteDates{{QStringLiteral("existing.txt"), c1.first().remoteDate}}).isEmpty(); },
                   QStringLiteral("kept-local decision does not prompt for same server revision"));

    // c1 was taken before this edit, so replacing from it would lose text the comparison never
    // saw.
    checks::writeFileAtomically(existing, QStringLiteral("concurrent local edit").toUtf8());
    Checks::expect([&] { return throws([&] { ftp.replaceLocal(c1.first()); }); },
                   QStringLiteral("review download refuses concurrent local edit"));

    // The write gave the file a current date. Dating it back makes the server copy newer again,
    // while 1001 still differs from the 1000 in b2, so both sides count as changed.
    setModificationDate(existing, 1001);
    const QList<RemoteChange> c3 = compare(b2);
    Checks::expect([&] { return c3.size() == 1 && c3.first().bothChanged; }, QStringLiteral("flag files changed on both sides"));

    // c3 was taken after the edit, so this replacement is expected to go through where the one
    // from c1 was refused.
    const Fingerprint fp = ftp.replaceLocal(c3.first());
    Checks::expect([&] { return localFileReads(existing, QStringLiteral("server original")); },
                   QStringLiteral("selected newer server version replaces local file"));
    Checks::expect([&] { return std::abs(fp.modified - unixTime(c3.first().remoteDate)) < 1.0; },
                   QStringLiteral("replacement preserves remote timestamp"));
    Checks::expect(
        [&] {
            // Exactly one backup may exist: the refused replacement must have left none, and this
            // one must hold the edit, not the server's text. section() with -1 takes the last part
            // of the path, so "a/b/existing.txt" gives "existing.txt".
            QStringList backups;
            for (const QString &item : itemsBelow(root + QStringLiteral("/.corvane-backups"))) {
                if (item.section(QLatin1Char('/'), -1) == QLatin1String("existing.txt"))
                    backups.append(item);
            }
            return backups.size() == 1 && localFileReads(backups.first(), QStringLiteral("concurrent local edit"));
        },
        QStringLiteral("replaced local file has a recoverable backup"));
    Checks::expect(
        [&] {
            for (const auto &[path, fingerprint] : scan(fixture)) {
                if (path.text().startsWith(QLatin1String(".corvane-backups/")))
                    return false;
            }
            return true;
        },
        QStringLiteral("backups are never uploaded"));

    // Uploads into new server folders, over an existing file, and a refused one.
    const QString nestedPath = QStringLiteral("new nested/deeper/name #?\u00e9.txt");
    const QString nested = root + QLatin1Char('/') + nestedPath;
    checks::createFolders(root + QStringLiteral("/new nested/deeper"));
    checks::writeFile(nested, QStringLiteral("first upload").toUtf8());
    // The fingerprint describes the source as it is now. Every later write to the file needs a new
    // one, as the next upload shows.
    ftp.upload(nestedPath, Fingerprint::read(nested));
    Checks::expect([&] { return serverFileHolds(ftp, nestedPath, QStringLiteral("first upload")); },
                   QStringLiteral("upload creates nested remote directories"));

    checks::writeFileAtomically(nested, QStringLiteral("replacement complete").toUtf8());
    ftp.upload(nestedPath, Fingerprint::read(nested));
    Checks::expect([&] { return serverFileHolds(ftp, nestedPath, QStringLiteral("replacement complete")); },
                   QStringLiteral("temporary upload renames over existing file"));

    // Taken before the next write on purpose, so that it is out of date when the upload gets it.
    const Fingerprint seen = Fingerprint::read(nested);
    checks::writeFileAtomically(nested, QStringLiteral("newer edit").toUtf8());
    Checks::expect([&] { return throws([&] { ftp.upload(nestedPath, seen); }); },
                   QStringLiteral("changed source is retried instead of uploaded"));
    // The server must still hold the text of the last finished upload, not "newer edit".
    Checks::expect([&] { return serverFileHolds(ftp, nestedPath, QStringLiteral("replacement complete")); },
                   QStringLiteral("failed preparation preserves live remote file"));

    // An upload cancelled from another thread while it runs.
    const QString interrupted = root + QStringLiteral("/interrupted.bin");
    checks::writeFile(interrupted, QStringLiteral("live version").toUtf8());
    ftp.upload(QStringLiteral("interrupted.bin"), Fingerprint::read(interrupted));
    // 8 MiB, or 8388608 bytes, in place of the short text already on the server, so that the
    // transfer has work left when the cancellation comes.
    checks::writeFile(interrupted, QByteArray(8 * 1024 * 1024, 'A'));
    const auto control = std::make_shared<TransferControl>();
    // A transport of its own carries the control, so that ftp can still read the server
    // afterwards.
    const FTPTransport cancelled(fixture, ftp.password(), control);
    {
        // Made just before the upload, so that the 250 ms run alongside it; the block ends its
        // life before the server copy is read.
        const ScheduledCancellation cancellation(control, std::chrono::milliseconds(250));
        Checks::expect(
            [&] {
                return throws([&] { cancelled.upload(QStringLiteral("interrupted.bin"), Fingerprint::read(interrupted)); });
            },
            QStringLiteral("cancel in-progress upload"));
    }
    Checks::expect([&] { return serverFileHolds(ftp, QStringLiteral("interrupted.bin"), QStringLiteral("live version")); },
                   QStringLiteral("cancelled transfer preserves live remote file"));

    // Only the protocol differs from the fixture, so the same server is asked for FTPS and test()
    // has to throw.
    Profile tls = fixture;
    tls.transport = TransferProtocol::ftps;
    const FTPTransport tlsTransport = transportFor(tls, ftp);
    Checks::expect([&] { return throws([&] { tlsTransport.test(); }); }, QStringLiteral("FTPS refuses plaintext-only server"));
}

} // namespace corvane::integration
