/*
 * Checks a profile's fields, decides which paths take part in its sync and compares profiles.
 * validated() works on a copy and runs its checks in a fixed order, so the first one that fails
 * picks the message. Questions about selections go through effectiveSyncSelection(), while
 * excludes() uses patterns prepared once per thread. The two filters are independent:
 * includesInSync() and visitsForSync() do not look at the exclusions.
 */
#include "model/Profile.h"

#include "model/Errors.h"
#include "model/ExclusionRules.h"
#include "model/LineBreaks.h"

#include <QFile>
#include <QStringDecoder>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace corvane {
namespace {

// Identical texts match without the cost of normalising. Otherwise the NFC forms decide, so U+00E9
// equals "e" followed by U+0301.
bool sameText(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool isPlainHost(const QString &host)
{
    for (const QChar c : host) {
        // QChar::isSpace is exactly the Unicode White_Space property.
        if (c.isSpace())
            return false;
    }
    for (const QChar c : host) {
        if (QStringView(u"/@?#\\\"").contains(c))
            return false;
    }
    // Refuses "host:21" and, by the same test, IPv6 literals. An empty host passes here;
    // validated() has refused it before.
    return !host.contains(QLatin1Char(':'));
}

// A line break ends a command in FTP, so a name holding one could not be sent whole.
bool isPlainUsername(const QString &username)
{
    for (const QChar c : username) {
        if (c == QLatin1Char(':') || isLineBreakOrNul(c.unicode()))
            return false;
    }
    return true;
}

bool isPlainRemoteFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    for (const QChar c : folder) {
        if (isLineBreakOrNul(c.unicode()))
            return false;
    }
    // Only whole components count: "/a/../b" is refused, "/a/..b" is accepted. "/" has no
    // components left after the split and passes.
    for (const QStringView component : QStringView(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == u"." || component == u"..")
            return false;
    }
    return true;
}

// The folder's absolute path with every symbolic link resolved, or nothing
// when the path does not name an existing folder.
std::optional<QString> resolvedFolder(const QString &path)
{
    // A NUL would end the C string early, and stat() would then check only the part before it.
    if (path.contains(QChar(0)))
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::stat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    // realpath() with a null buffer allocates the result with malloc, hence std::free. It can
    // still fail after stat() succeeded, for instance when the folder vanishes in between.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(encoded.constData(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    // A name that is not UTF-8 cannot be held as text without changing it.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() has to be asked after it.
    QString text = decoder.decode(QByteArrayView(resolved.get()));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The reference lasts until the next call on the same thread with other exclusions, which replaces
// the cached rules; do not keep it. Being per thread, the cache needs no lock.
const ExclusionRules &exclusionRules(const QString &exclusions)
{
    // Most calls on a thread come from one profile: keep its prepared patterns.
    thread_local std::optional<ExclusionRules> cached;
    if (!cached || cached->source() != exclusions)
        cached.emplace(exclusions);
    return *cached;
}

} // namespace

// Saved baselines are keyed by this text, so changing its form would leave existing entries
// unfound.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString Profile::defaultExclusions()
{
    return QStringLiteral(".git\n.svn\n.DS_Store\n.env\n.env.*\nnode_modules\n.build\n*.swp\n*~");
}

// Only name and host are trimmed; the username is checked and kept as typed. The disk is consulted
// last, after the checks on the fields alone.
Profile Profile::validated() const
{
    Profile copy = *this;
    copy.name = name.trimmed();
    copy.host = host.trimmed();

    if (copy.name.isEmpty() || copy.host.isEmpty() || username.isEmpty() || localFolder.isEmpty())
        throw SyncError::message(QStringLiteral("Enter a name, server, username and local folder."));
    if (!isPlainHost(copy.host) || port < 1 || port > 65535) {
        throw SyncError::message(QStringLiteral(
            "Use a hostname or IPv4 address without ftp://, a path or a port. Enter the port separately."));
    }
    if (!isPlainUsername(username))
        throw SyncError::message(QStringLiteral("The FTP username cannot contain a colon or a line break."));
    if (!isPlainRemoteFolder(remoteFolder))
        throw SyncError::message(QStringLiteral("Enter a remote folder without . or .. path components."));
    validateDownloadSelection();

    const std::optional<QString> folder = resolvedFolder(localFolder);
    if (!folder)
        throw SyncError::message(QStringLiteral("Choose an existing local folder."));
    // The copy holds the link's target, so pointing a symbolic link elsewhere later does not move
    // the profile.
    copy.localFolder = *folder;
    return copy;
}

// Only the initial selection counts here; a syncSelection does not meet the requirement.
bool Profile::requiresDownloadSelection() const
{
    return needsDownload && !(initialDownloadSelection && initialDownloadSelection->hasSelection());
}

void Profile::validateDownloadSelection() const
{
    if (requiresDownloadSelection()) {
        throw SyncError::message(QStringLiteral("Choose the initial download files and folders before starting. "
                                                "Open Edit profile, choose the contents, and save your selection."));
    }
}

// No selection means everything is synced, so only a selection that is present with nothing chosen
// counts as empty.
bool Profile::hasEmptySyncSelection() const
{
    const std::optional<DownloadSelection> &selection = effectiveSyncSelection();
    return selection && !selection->hasSelection();
}

bool Profile::excludes(const RelativePath &path) const
{
    return exclusionRules(exclusions).excludes(path.text());
}

// A syncSelection that is present but empty still wins over the initial one. The result refers to
// a member, so it must not outlive the profile.
const std::optional<DownloadSelection> &Profile::effectiveSyncSelection() const
{
    return syncSelection ? syncSelection : initialDownloadSelection;
}

QString Profile::syncContentsSummary() const
{
    const std::optional<DownloadSelection> &selection = effectiveSyncSelection();
    return selection ? selection->summary() : QStringLiteral("All files in the local folder");
}

bool Profile::includesInSync(const RelativePath &path) const
{
    const std::optional<DownloadSelection> &selection = effectiveSyncSelection();
    return !selection || selection->includes(path);
}

bool Profile::visitsForSync(const RelativePath &folder) const
{
    const std::optional<DownloadSelection> &selection = effectiveSyncSelection();
    return !selection || selection->shouldVisit(folder);
}

// Fields are listed by hand: a new one must be added here and in toJson(), writeJson() and
// fromJson(). SavedState's defaulted comparison relies on this operator too.
bool operator==(const Profile &a, const Profile &b)
{
    return a.id == b.id && sameText(a.name, b.name) && sameText(a.host, b.host) && a.port == b.port
        && a.transport == b.transport && sameText(a.username, b.username)
        && sameText(a.remoteFolder, b.remoteFolder) && sameText(a.localFolder, b.localFolder)
        && sameText(a.exclusions, b.exclusions) && a.enabled == b.enabled && a.needsDownload == b.needsDownload
        && a.initialDownloadSelection == b.initialDownloadSelection && a.syncSelection == b.syncSelection;
}

} // namespace corvane
