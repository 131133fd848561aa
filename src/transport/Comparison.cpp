/*
 * Finds the local files whose server copy is to be offered. A scan of the local folder supplies
 * both the files to look for and, through their ancestor folders, the server folders to enter. One
 * depth-first walk lists those folders, compares dates and collects the changes, which are sorted
 * once it ends.
 */
#include "transport/FTPTransport.h"

#include "model/Errors.h"
#include "model/Scan.h"
#include "transport/FinderOrder.h"

#include <QStringList>
#include <set>

namespace corvane {

namespace {

// The server folders that hold synced local files: the remote folder
// itself and every ancestor folder of a scanned path.
std::set<RelativePath> foldersToVisit(const Baseline &local)
{
    std::set<RelativePath> folders{RelativePath()};
    for (const auto &[path, fingerprint] : local) {
        QStringList parts = path.text().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            parts.removeLast();
        // For "a/b/c.txt" the file name is already gone, so this adds "a/b" and then "a"; a file
        // at the top adds nothing.
        for (; !parts.isEmpty(); parts.removeLast())
            folders.insert(parts.join(QLatin1Char('/')));
    }
    return folders;
}

// A depth-first walk over the server folders that hold synced files,
// collecting the files whose server copy is newer.
class ComparisonWalk {
public:
    ComparisonWalk(const FTPTransport &ftp, const Baseline &local, const Baseline &baseline,
                   const RemoteDates &knownDates, const FTPTransport::Report &report)
        : m_ftp(ftp), m_local(local), m_baseline(baseline), m_knownDates(knownDates), m_report(report),
          m_folders(foldersToVisit(local))
    {
    }

    void walk(const QString &folder, int depth)
    {
        m_ftp.control()->check();
        // The root has depth 0, so depth 127 is the 128th level and still passes.
        if (depth > 127)
            throw SyncError::message(QStringLiteral("The remote folder is nested more than 128 levels deep."));
        m_report(folder.isEmpty() ? m_ftp.profile().remoteFolder : folder);

        const QList<RemoteEntry> entries = m_ftp.list(folder);
        for (const RemoteEntry &entry : entries) {
            const QString path = folder.isEmpty() ? entry.name : folder + QLatin1Char('/') + entry.name;
            const RelativePath relative(path);
            if (m_ftp.profile().excludes(relative))
                continue;
            if (entry.directory) {
                // A folder without scanned files below it is never listed, which spares its whole
                // subtree.
                if (m_folders.count(relative))
                    walk(path, depth + 1);
                continue;
            }
            const auto local = m_local.find(relative);
            if (local == m_local.end())
                continue;
            // Asking for a date is a separate call per file, so it comes after the exclusion and
            // local checks.
            const RemoteDate server = entry.modified ? *entry.modified : m_ftp.modificationDate(path);
            const auto known = m_knownDates.find(relative);
            const std::optional<RemoteDate> recorded =
                known == m_knownDates.end() ? std::nullopt : std::optional<RemoteDate>(known->second);
            if (!FTPTransport::shouldOffer(server, local->second, recorded))
                continue;
            const auto synced = m_baseline.find(relative);
            // A file without a baseline entry counts as changed on both sides, as does one whose
            // fingerprint differs from its entry.
            const bool bothChanged = synced == m_baseline.end() || !(synced->second == local->second);
            m_changes.append(RemoteChange{path, local->second, server, bothChanged});
        }
    }

    // Empties the walk's list, so take it once, after the walk.
    QList<RemoteChange> takeChanges() { return std::move(m_changes); }

private:
    // These references are not copies: the caller's objects must outlive the walk.
    const FTPTransport &m_ftp;
    const Baseline &m_local;
    const Baseline &m_baseline;
    const RemoteDates &m_knownDates;
    const FTPTransport::Report &m_report;
    const std::set<RelativePath> m_folders;
    QList<RemoteChange> m_changes;
};

} // namespace

QList<RemoteChange> FTPTransport::newerRemoteFiles(const Baseline &baseline, const RemoteDates &knownDates,
                                                   const Report &report) const
{
    const Baseline local = scan(m_profile);
    if (local.empty()) {
        // There is nothing to compare, but a listing that throws still reaches the caller instead
        // of passing for "no changes".
        list();
        return {};
    }

    ComparisonWalk walk(*this, local, baseline, knownDates, report);
    walk.walk(QString(), 0);
    QList<RemoteChange> changes = walk.takeChanges();
    FinderOrder::sort(changes, [](const RemoteChange &change) { return QStringView(change.path); });
    return changes;
}

} // namespace corvane
