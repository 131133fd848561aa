#include "transport/FTPTransport.h"

#include "model/Errors.h"
#include "transport/LocalFiles.h"

#include <QDir>
#include <sys/stat.h>

namespace corvane {

namespace {

using localfiles::Install;

QString parentFolder(const QString &localPath)
{
    return localPath.section(QLatin1Char('/'), 0, -2);
}

// One level of the initial download: the decisions for the files it meets.
class DownloadStep {
public:
    DownloadStep(const FTPTransport &ftp, const FTPTransport::Report &report,
                 const FTPTransport::Installed &installed)
        : m_ftp(ftp), m_root(QDir::cleanPath(ftp.profile().localFolder)), m_report(report), m_installed(installed)
    {
    }

    const QString &root() const { return m_root; }

    // The relative path of a server item as the local folder spells it.
    QString localSpelling(const QString &path) const { return localfiles::equivalentLocalPath(m_root, path); }

    // A server file with no local item at its place: downloaded beside its
    // target and linked into place, which never replaces what may have
    // appeared there meanwhile.
    void downloadMissing(const QString &path, const QString &target) const
    {
        const QString folder = parentFolder(target);
        localfiles::createFolders(folder);
        const localfiles::PartFile part(folder);
        m_report(QStringLiteral("Downloading ") + path);
        m_ftp.run(path, false,
                  {{QStringLiteral("output"), part.path()}, {QStringLiteral("remote-time"), std::nullopt}});

        const QString spelled = localSpelling(path);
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
    QString m_root;
    const FTPTransport::Report &m_report;
    const FTPTransport::Installed &m_installed;
};

} // namespace

void FTPTransport::downloadTree(const QString &path, int depth, const Report &report,
                                const Installed &installed) const
{
    m_control->check();
    m_profile.validateDownloadSelection();
    if (depth > 127)
        throw SyncError::message(QStringLiteral("The remote folder is nested more than 128 levels deep."));

    const QList<RemoteEntry> entries = list(path);
    const std::optional<DownloadSelection> &selection = m_profile.effectiveSyncSelection();
    const DownloadStep step(*this, report, installed);

    for (const RemoteEntry &entry : entries) {
        m_control->check();
        const QString entryPath = path.isEmpty() ? entry.name : path + QLatin1Char('/') + entry.name;
        const RelativePath relative(entryPath);
        if (m_profile.excludes(relative))
            continue;
        if (selection && !(entry.directory ? selection->shouldVisit(relative) : selection->includes(relative)))
            continue;

        // An item whose name is canonically equivalent to the server's is
        // the same item: it is found, not doubled.
        const QString spelled = step.localSpelling(entryPath);
        const QString target = safeLocalURL(spelled);
        if (entry.directory) {
            localfiles::createFolders(target);
            downloadTree(entryPath, depth + 1, report, installed);
        } else if (!localfiles::itemExists(target)) {
            step.downloadMissing(entryPath, target);
        } else {
            step.compareExisting(entry, entryPath, spelled, target);
        }
    }
}

} // namespace corvane
