// Folder listings: the MLSD and LIST parsers and the listing that combines
// both answers so that only plain files and folders with safe names remain.

#include "transport/FTPTransport.h"

#include "model/Errors.h"
#include "transport/TransportText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace corvane {
namespace {

// Lines at every line feed, one carriage return dropped from each, empty
// lines left out; nothing else is trimmed.
QStringList listingLines(const QString &text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            lines += line;
    }
    return lines;
}

const QString *firstFact(const QStringList &facts, QLatin1String prefix)
{
    for (const QString &fact : facts) {
        if (fact.startsWith(prefix))
            return &fact;
    }
    return nullptr;
}

SyncError unsafeFilename()
{
    return SyncError::message(QStringLiteral("The server returned an unsafe filename."));
}

SyncError notUtf8()
{
    return SyncError::message(QStringLiteral("The server's filenames are not UTF-8."));
}

QString nfc(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C);
}

} // namespace

QList<RemoteEntry> FTPTransport::parseMLSD(const QString &text)
{
    QList<RemoteEntry> entries;
    for (const QString &line : listingLines(text)) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            throw SyncError::message(QStringLiteral("The server returned an invalid MLSD directory listing."));
        const QStringList facts = line.left(blank).toLower().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QString name = line.mid(blank + 1);

        const QString *type = firstFact(facts, QLatin1String("type="));
        if (!type)
            throw SyncError::message(QStringLiteral("The server listing has no file type."));
        // The folder itself, its parent, links and every other kind are
        // passed over before their names are looked at.
        const bool directory = *type == QLatin1String("type=dir");
        if (!directory && *type != QLatin1String("type=file"))
            continue;
        if (!validName(name))
            throw unsafeFilename();

        std::optional<RemoteDate> modified;
        if (const QString *modify = firstFact(facts, QLatin1String("modify=")))
            modified = parseFTPDate(modify->mid(7));
        entries += RemoteEntry{name, directory, modified, false};
    }
    return entries;
}

namespace {

// A LIST answer read: its plain files and folders, and whether the server
// showed any name beginning with "." at all, links included.
struct ListAnswer {
    QList<RemoteEntry> entries;
    bool showsDotNames = false;
};

ListAnswer readLIST(const QString &text)
{
    const QRegularExpression unix(
        QStringLiteral(R"(^([d\-l])[rwxstST\-]{9}[+@.]?\s+\d+\s+\S+\s+\S+\s+\d+\s+\S+\s+\d+\s+\S+\s(.*)$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpression windows(
        QStringLiteral(R"(^\d{2}-\d{2}-\d{2,4}\s+\d{1,2}:\d{2}(?:AM|PM)\s+(<DIR>|\d+)\s+(.*)$)"),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);

    ListAnswer answer;
    for (const QString &line : listingLines(text)) {
        if (line.startsWith(QLatin1String("total ")))
            continue;
        QString name;
        bool directory = false;
        if (const QRegularExpressionMatch match = unix.match(line); match.hasMatch()) {
            const QString type = match.captured(1);
            name = match.captured(2);
            if (type == QLatin1String("l")) {
                // "name -> target": a dot-link shows that LIST hides no dot-names.
                answer.showsDotNames = answer.showsDotNames || name.startsWith(QLatin1Char('.'));
                continue;
            }
            directory = type == QLatin1String("d");
        } else if (const QRegularExpressionMatch match = windows.match(line); match.hasMatch()) {
            directory = match.captured(1).toUpper() == QLatin1String("<DIR>");
            name = match.captured(2);
        } else {
            throw SyncError::message(QStringLiteral("Cannot safely read this server's directory format. "
                                                    "The server should support MLSD or standard Unix/Windows LIST."));
        }
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (!FTPTransport::validName(name))
            throw unsafeFilename();
        answer.showsDotNames = answer.showsDotNames || name.startsWith(QLatin1Char('.'));
        answer.entries += RemoteEntry{name, directory, std::nullopt, false};
    }
    return answer;
}

} // namespace

QList<RemoteEntry> FTPTransport::parseLIST(const QString &text)
{
    return readLIST(text).entries;
}

QList<RemoteEntry> FTPTransport::list(const QString &path) const
{
    const Option mlsd{QStringLiteral("request"), QStringLiteral("MLSD")};
    std::optional<QList<RemoteEntry>> machine;
    try {
        const std::optional<QString> text = decodeUtf8(run(path, true, {mlsd}));
        if (!text)
            throw notUtf8();
        machine = parseMLSD(*text);
    } catch (const Error &) {
        // Falls back to LIST alone below.
    }

    if (!machine) {
        m_control->check();
        const std::optional<QString> text = decodeUtf8(run(path, true));
        if (!text)
            throw notUtf8();
        return parseLIST(*text);
    }

    // The cross-check: MLSD reports a symbolic link as the kind of its
    // target, LIST marks it as a link, so only names LIST shows are kept.
    ListAnswer plain;
    try {
        const std::optional<QString> text = decodeUtf8(run(path, true));
        if (!text)
            return *machine;
        plain = readLIST(*text);
    } catch (const Error &) {
        return *machine;
    }

    QSet<QString> shown;
    for (const RemoteEntry &entry : std::as_const(plain.entries))
        shown.insert(nfc(entry.name));
    // Many servers leave dot-names out of a plain LIST while MLSD shows them.
    // When LIST shows none at all (not even as a link), such a dot-entry is
    // kept only when the server confirms it is no link.
    QList<RemoteEntry> entries;
    for (const RemoteEntry &entry : std::as_const(*machine)) {
        const bool hiddenByList = !plain.showsDotNames && entry.name.startsWith(QLatin1Char('.'));
        if (shown.contains(nfc(entry.name)) || (hiddenByList && listsAsPlainFile(path, entry)))
            entries += entry;
    }
    return entries;
}

bool FTPTransport::listsAsPlainFile(const QString &path, const RemoteEntry &entry) const
{
    // A LIST of a folder's name shows what the folder holds, whether it is a
    // folder or a link to one: only a file can be confirmed.
    if (entry.directory)
        return false;
    bool confirmed = false;
    try {
        const std::optional<QString> text =
            decodeUtf8(run(path, true, {{QStringLiteral("request"), QStringLiteral("LIST ") + entry.name}}));
        if (text) {
            for (const RemoteEntry &listed : readLIST(*text).entries)
                confirmed = confirmed || (!listed.directory && nfc(listed.name) == nfc(entry.name));
        }
    } catch (const Error &) {
        // No answer confirms nothing.
    }
    m_control->check();
    return confirmed;
}

int FTPTransport::test() const
{
    return int(list().size());
}

} // namespace corvane
