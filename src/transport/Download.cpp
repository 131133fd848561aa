#include "transport/FTPTransport.h"

#include "model/Errors.h"
#include "transport/LocalFiles.h"
#include "transport/LocalNames.h"

#include <QDir>
#include <sys/stat.h>

namespace corvane {

namespace {

using localfiles::Install;

QString parentFolder(const QString &localPath)
{
    return localPath.section(QLatin1Char('/'), 0, -2);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// One level of the initial download: one server folder, the local folder
// that corresponds to it (as the local folder spells it) and the decisions
// for the files it meets.
class DownloadLevel {
public:
    DownloadLevel(const FTPTransport &ftp, const QString &root, QString spelledFolder,
                  const FTPTransport::Report &report, const FTPTransport::Installed &installed)
        : m_ftp(ftp), m_spelledFolder(std::move(spelledFolder)),
          m_names(m_spelledFolder.isEmpty() ? root : root + QLatin1Char('/') + m_spelledFolder), m_report(report),
          m_installed(installed)
    {
    }

    // The relative path of a server item of this folder as the local
    // folder spells it: an item whose name is canonically equivalent to
    // the server's is the same item, found, not doubled.
    QString localSpelling(const QString &name)
    {
        const QString local = m_names.spelling(name);
        return joined(m_spelledFolder, local.isNull() ? name : local);
    }

    // A server file with no local item at its place: downloaded beside its
    // target and linked into place, which never replaces what may have
    // appeared there meanwhile.
    void downloadMissing(const RemoteEntry &entry, const QString &path, const QString &target)
    {
        const QString folder = parentFolder(target);
        localfiles::createFolders(folder);
        const localfiles::PartFile part(folder);
        m_report(QStringLiteral("Downloading ") + path);
        m_ftp.run(path, false,
                  {{QStringLiteral("output"), part.path()}, {QStringLiteral("remote-time"), std::nullopt}});

        const QString spelled = localSpelling(entry.name);
        const QString final = m_ftp.safeLocalURL(spelled);
        if (localfiles::installWithoutReplacing(part.path(), final) == Install::itemExists) {
            m_report(QStringLiteral("Kept existing local file: ") + path);
            return;
        }
        m_installed(spelled, Fingerprint::read(final));
    }

    // A server file whose local counterpart exists: replaced, with a
    // backup, only when the server copy is newer.
    void compareExisting(const RemoteEntry &entry, const QString &path, const QString &spelled,
                         const QString &target) const
    {
        if (!S_ISREG(localfiles::itemMode(target))) {
            m_report(QStringLiteral("Kept local item with a different type: ") + path);
            return;
        }
        const Fingerprint local = Fingerprint::read(target);
        const RemoteDate server = entry.modified ? *entry.modified : m_ftp.modificationDate(path);
        if (!FTPTransport::shouldOffer(server, local, std::nullopt)) {
            m_report(QStringLiteral("Kept local file with the same or newer date: ") + path);
            return;
        }
        m_report(QStringLiteral("Downloading newer server copy: ") + path);
        const Fingerprint replaced = m_ftp.replaceLocal(RemoteChange{path, local, server, false});
        m_installed(spelled, replaced);
        m_report(QStringLiteral("Updated older local file: ") + path + QStringLiteral(" (previous local copy backed up)"));
    }

private:
    const FTPTransport &m_ftp;
    QString m_spelledFolder;
    localfiles::LocalNames m_names;
    const FTPTransport::Report &m_report;
    const FTPTransport::Installed &m_installed;
};

// The walk below the server folder path, whose local counterpart is spelled
// spelledPath.
void walk(const FTPTransport &ftp, const QString &root, const QString &path, const QString &spelledPath, int depth,
          const FTPTransport::Report &report, const FTPTransport::Installed &installed)
{
    const Profile &profile = ftp.profile();
    ftp.control()->check();
    profile.validateDownloadSelection();
    if (depth > 127)
        throw SyncError::message(QStringLiteral("The remote folder is nested more than 128 levels deep."));

    const QList<RemoteEntry> entries = ftp.list(path);
    const std::optional<DownloadSelection> &selection = profile.effectiveSyncSelection();
    DownloadLevel level(ftp, root, spelledPath, report, installed);

    for (const RemoteEntry &entry : entries) {
        ftp.control()->check();
        const QString entryPath = joined(path, entry.name);
        const RelativePath relative(entryPath);
        if (profile.excludes(relative))
            continue;
        if (selection && !(entry.directory ? selection->shouldVisit(relative) : selection->includes(relative)))
            continue;

        const QString spelled = level.localSpelling(entry.name);
        const QString target = ftp.safeLocalURL(spelled);
        if (entry.directory) {
            localfiles::createFolders(target);
            walk(ftp, root, entryPath, spelled, depth + 1, report, installed);
        } else if (!localfiles::itemExists(target)) {
            level.downloadMissing(entry, entryPath, target);
        } else {
            level.compareExisting(entry, entryPath, spelled, target);
        }
    }
}

} // namespace

void FTPTransport::downloadTree(const QString &path, int depth, const Report &report,
                                const Installed &installed) const
{
    // Each level reads its local folder's names once; the path down to the
    // first level is spelled as the local folder spells it.
    const QString root = QDir::cleanPath(m_profile.localFolder);
    const QString spelled = path.isEmpty() ? QString() : localfiles::equivalentLocalPath(root, path);
    walk(*this, root, path, spelled, depth, report, installed);
}

} // namespace corvane
