/*
 * Checks the rules of a selection, its passage through profile JSON, the consent a download needs,
 * and how selections limit a scan. One selection object is changed step by step, so a check relies
 * on the rules set before it, and the result becomes the base profile's initial selection. The
 * later checks then alter the base profile in place, and their scans expect the index.html that
 * localFileChecks left in the root.
 */
#include "checks/Checks.h"
#include "checks/SelfTest.h"
#include "model/Errors.h"
#include "model/Scan.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

namespace corvane::selftest {

namespace {

QByteArray encoded(const Profile &profile)
{
    return QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact);
}

// Raises a SystemError with the parser's message and offset, because fromJson reports bad text
// only through its error argument and a null document.
QJsonDocument parsed(const QByteArray &json)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw SystemError(
            QStringLiteral("Cannot read the JSON data: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    return document;
}

Profile decoded(const QByteArray &json)
{
    return Profile::fromJson(parsed(json).object(), QString());
}

QSet<QString> keys(const Baseline &baseline)
{
    QSet<QString> result;
    for (const auto &[path, fingerprint] : baseline)
        result.insert(path.text());
    return result;
}

} // namespace

void selectionChecks(Fixture &fixture)
{
    Profile &base = fixture.base;

    // Selection rules and marks.
    DownloadSelection selection;

    Checks::expect([&] { return !selection.hasSelection() && !selection.shouldVisit(QStringLiteral("images")); },
                   QStringLiteral("empty selection downloads nothing"));

    selection.set(QStringLiteral("images"), true);
    selection.set(QStringLiteral("images/private"), false);
    // The rules alternate with depth: images on, images/private off, one file below it on. The
    // nearest rule at or above a path decides, so images/logo.svg is in and
    // images/private/secret.txt is out.
    selection.set(QStringLiteral("images/private/public/icon.svg"), true);

    Checks::expect(
        [&] {
            return selection.includes(QStringLiteral("images/logo.svg"))
                && !selection.includes(QStringLiteral("images/private/secret.txt"));
        },
        QStringLiteral("folder selection with nested exclusions"));

    Checks::expect(
        [&] {
            // The folder images/private/public is itself excluded, yet it must be visited, or a
            // walk would never reach the chosen icon.svg.
            return selection.includes(QStringLiteral("images/private/public/icon.svg"))
                && selection.shouldVisit(QStringLiteral("images/private/public"));
        },
        QStringLiteral("explicit descendant can be included again"));

    // A plain text prefix test would match images-old against the rule for images.
    Checks::expect([&] { return !selection.includes(QStringLiteral("images-old/logo.svg")); },
                   QStringLiteral("selection uses complete path components"));

    Checks::expect(
        [&] {
            return selection.mark(QStringLiteral("images")) == DownloadSelection::Mark::partial
                && selection.mark(QStringLiteral("images/private")) == DownloadSelection::Mark::partial;
        },
        QStringLiteral("partial folder selection marks"));

    // The rule on icon.svg was set to true by itself, so hasSelection turns false only if this
    // call also removes the rules below images.
    selection.set(QStringLiteral("images"), false);

    Checks::expect([&] { return !selection.hasSelection(); },
                   QStringLiteral("deselecting a folder clears descendant choices"));

    selection.set(QStringLiteral("nested/file.txt"), true);

    Checks::expect(
        [&] {
            return selection.shouldVisit(QStringLiteral("nested"))
                && !selection.includes(QStringLiteral("nested/other.txt"));
        },
        QStringLiteral("single file selection visits only its ancestors"));

    // Replaces the whole selection, so the rule for nested/file.txt is gone as well.
    selection = DownloadSelection::everything();
    selection.set(QStringLiteral("skip.txt"), false);

    Checks::expect(
        [&] { return selection.includes(QStringLiteral("another.txt")) && !selection.includes(QStringLiteral("skip.txt")); },
        QStringLiteral("select all with individual exception"));

    // Profile JSON and download consent.
    base.initialDownloadSelection = selection;

    Checks::expect(
        [&] {
            const Profile copy = decoded(encoded(base));
            return copy.initialDownloadSelection == selection;
        },
        QStringLiteral("selection survives profile serialization"));

    QJsonObject older = parsed(encoded(base)).object();
    // Without the key, the decoded selection must be absent, not empty and not everything, since
    // either of those would count as a choice.
    older.remove(QStringLiteral("initialDownloadSelection"));

    Checks::expect(
        [&] {
            const Profile copy = decoded(QJsonDocument(older).toJson());
            return !copy.initialDownloadSelection.has_value();
        },
        QStringLiteral("older profile selection decodes without inventing consent"));

    // With needsDownload set, three states of the initial selection are tried in turn: absent and
    // empty both make validated raise, and an explicit everything passes.
    base.needsDownload = true;
    base.initialDownloadSelection.reset();

    Checks::expect([&] { return base.requiresDownloadSelection() && fails([&] { base.validated(); }); },
                   QStringLiteral("download with no confirmed selection cannot be saved"));

    base.initialDownloadSelection = DownloadSelection::everything();

    Checks::expect(
        [&] {
            return !base.requiresDownloadSelection()
                && base.validated().initialDownloadSelection == DownloadSelection::everything();
        },
        QStringLiteral("explicit select-all is accepted"));

    base.initialDownloadSelection = DownloadSelection();

    Checks::expect([&] { return fails([&] { base.validated(); }); }, QStringLiteral("reject download with nothing selected"));

    // Selections that limit local scans.
    base.needsDownload = false;
    base.initialDownloadSelection = DownloadSelection(PathMap<bool>{{QStringLiteral("index.html"), true}});

    Checks::expect([&] { return keys(scan(base)) == QSet<QString>{QStringLiteral("index.html")}; },
                   QStringLiteral("initial selection also limits ongoing local scans"));

    // The initial selection still names index.html, and this rule names a file that these checks
    // never write. An empty scan therefore shows that syncSelection replaces the initial selection
    // instead of adding to it.
    base.syncSelection = DownloadSelection(PathMap<bool>{{QStringLiteral("unselected.txt"), true}});

    Checks::expect([&] { return scan(base).empty(); },
                   QStringLiteral("edited sync scope takes precedence over initial download list"));

    // A selection that is present but empty differs from an absent one: falling back to the
    // initial selection here would return index.html.
    base.syncSelection = DownloadSelection();

    Checks::expect([&] { return base.hasEmptySyncSelection() && scan(base).empty(); },
                   QStringLiteral("empty ongoing selection scans nothing"));

    base.syncSelection = DownloadSelection::everything();

    Checks::expect([&] { return scan(base).count(QStringLiteral("index.html")) == 1; },
                   QStringLiteral("explicit select-all keeps existing scan behavior"));
}

} // namespace corvane::selftest
