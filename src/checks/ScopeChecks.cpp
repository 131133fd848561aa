#include "checks/Checks.h"

#include "checks/CheckFiles.h"
#include "checks/IntegrationSupport.h"
#include "editor/RemoteBrowserModel.h"
#include "engine/AppModel.h"
#include "model/DownloadSelection.h"
#include "model/Errors.h"
#include "model/SavedState.h"
#include "model/Scan.h"
#include "model/StateStore.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane {

namespace {

QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

// The selection that chooses exactly these paths.
DownloadSelection chosen(const QStringList &paths)
{
    PathMap<bool> rules;
    for (const QString &path : paths)
        rules[RelativePath(path)] = true;
    return DownloadSelection(std::move(rules));
}

// The application models of the group. Whichever exist are shut down when
// the group ends, normally or by an error, the relaunched one first, so
// that no job keeps running behind the next group or the run's end.
struct Models {
    std::unique_ptr<AppModel> first;
    std::unique_ptr<AppModel> relaunched;

    Models() = default;
    Models(const Models &) = delete;
    Models &operator=(const Models &) = delete;
    ~Models()
    {
        if (relaunched)
            relaunched->shutdown();
        if (first)
            first->shutdown();
    }
};

// Whether the model's status of the profile reads "Watching", or its server
// check has failed.
bool watchingOrFailed(const AppModel &model, const QUuid &id)
{
    return model.status(id).title == QLatin1String("Watching") || model.checkFailures().contains(id);
}

// The first model's copy of the profile, read back before each edit.
Profile heldCopy(const AppModel &model, const QUuid &id)
{
    const std::optional<Profile> held = model.profile(id);
    if (!held)
        throw SyncError::message(QStringLiteral("The application model no longer holds the sync-contents profile."));
    return *held;
}

QStringList entryNames(const QList<RemoteEntry> &entries)
{
    QStringList names;
    for (const RemoteEntry &entry : entries)
        names.append(entry.name);
    return names;
}

QSet<QString> scannedPaths(const Baseline &baseline)
{
    QSet<QString> paths;
    for (const auto &[path, fingerprint] : baseline)
        paths.insert(path.text());
    return paths;
}

} // namespace

// Editing what a profile syncs: the comparison limited to the chosen files,
// the resynchronisation when the contents grow, items that leave and come
// back, the pause when nothing is chosen, local-only items in the picker's
// browser, and the edited contents after a relaunch.
void Checks::scopeChecks(const Profile &profile, const FTPTransport &ftp)
{
    using namespace integration;

    const QString scopeFolder = profile.localFolder + QStringLiteral("/.corvane-scope-tests");
    const auto local = [&](const QString &path) { return scopeFolder + QLatin1Char('/') + path; };
    const QString cafe = QStringLiteral("nested folder/caf\u00e9 #.txt");
    const QString keep = QStringLiteral("nested folder/keep.txt");
    const QString remoteNewer = QStringLiteral("date-tests/remote-newer.txt");
    const QString localOnlyFile = QStringLiteral("local-only/new.txt");
    const QString &password = ftp.password();

    // Two local copies older than their server copies; only one is chosen.
    checks::createFolders(local(QStringLiteral("nested folder")));
    checks::createFolders(local(QStringLiteral("date-tests")));
    checks::writeFile(local(cafe), utf8("old selected"));
    checks::writeFile(local(remoteNewer), utf8("unselected desktop"));
    setModificationDate(local(cafe), 1000);
    setModificationDate(local(remoteNewer), 1000);

    Profile scope = profile;
    scope.id = QUuid::createUuid();
    scope.localFolder = scopeFolder;
    scope.initialDownloadSelection = chosen({cafe});
    const QUuid id = scope.id;
    const FTPTransport scopeTransport = transportFor(scope, ftp);

    QStringList reportedFolders;
    const QList<RemoteChange> changes = scopeTransport.newerRemoteFiles(
        scan(scope), RemoteDates(), [&](const QString &folder) { reportedFolders.append(folder); });

    expect(
        [&] {
            QStringList paths;
            for (const RemoteChange &change : changes)
                paths.append(change.path);
            return paths == QStringList{cafe};
        },
        QStringLiteral("server comparison includes only selected files"));
    expect(
        [&] {
            const QSet<QString> folders(reportedFolders.begin(), reportedFolders.end());
            return !reportedFolders.contains(QStringLiteral("date-tests")) &&
                   folders == QSet<QString>{QStringLiteral("/site"), QStringLiteral("nested folder")};
        },
        QStringLiteral("server comparison never traverses unchecked folders"));

    // A saved state holding the profile alone, and a model over it that
    // knows the password for this session (the keyring is never touched).
    const StateStore store(scopeFolder + QStringLiteral("/.corvane-state"));
    store.save(SavedState{{scope}, {{uuidText(id), scan(scope)}}, std::nullopt});
    const QMap<QUuid, QString> sessionPasswords{{id, password}};

    Models models;
    models.first = std::make_unique<AppModel>(false, store, sessionPasswords);
    AppModel &model = *models.first;

    // Growing the contents from one file to its folder downloads the rest
    // of the folder before watching starts.
    Profile edited = scope;
    edited.syncSelection = chosen({QStringLiteral("nested folder")});
    edited.enabled = true;
    model.save(edited, password);
    waitUntil(15, [&] { return watchingOrFailed(model, id); });

    expect([&] { return model.status(id).title == QLatin1String("Watching"); },
           QStringLiteral("editing sync scope resynchronises before watching"));
    expect([&] { return localFileReads(local(keep), QStringLiteral("included sibling")); },
           QStringLiteral("newly added folder contents download automatically"));
    expect([&] { return localFileReads(local(remoteNewer), QStringLiteral("unselected desktop")); },
           QStringLiteral("scope resync leaves unchecked local files untouched"));

    const QByteArray serverRemoteNewer = ftp.run(remoteNewer);

    // Narrowing the contents to one file again.
    edited = heldCopy(model, id);
    edited.syncSelection = chosen({cafe});
    model.save(edited, password);
    waitUntil(15, [&] { return watchingOrFailed(model, id); });

    expect([&] { return itemExists(local(keep)); }, QStringLiteral("removing sync items keeps local copies"));

    checks::writeFileAtomically(local(keep), utf8("edit after deselection"));
    checks::writeFileAtomically(local(remoteNewer), utf8("unchecked outside edit"));
    pause(3);

    expect([&] { return serverFileHolds(ftp, keep, QStringLiteral("included sibling")); },
           QStringLiteral("removed item edits no longer upload"));
    expect([&] { return ftp.run(remoteNewer) == serverRemoteNewer; },
           QStringLiteral("unselected folder edits never upload"));

    checks::writeFileAtomically(local(cafe), utf8("chosen edit"));
    waitUntil(12, [&] { return model.status(id).uploaded > 0; });

    expect([&] { return serverFileHolds(ftp, cafe, QStringLiteral("chosen edit")); },
           QStringLiteral("remaining selected files continue uploading"));

    // Nothing chosen: the profile is switched off, the server keeps its copies.
    edited = heldCopy(model, id);
    edited.syncSelection = DownloadSelection();
    model.save(edited, password);

    expect(
        [&] {
            const std::optional<Profile> held = model.profile(id);
            return !model.running(id) && held && !held->enabled;
        },
        QStringLiteral("removing all sync contents pauses the profile"));
    expect([&] { return !ftp.run(keep).isEmpty(); }, QStringLiteral("removing items never deletes remote copies"));

    // A folder that only the local side has, seen through the picker's
    // browser in sync-contents mode.
    checks::createFolders(local(QStringLiteral("local-only")));
    checks::writeFile(local(localOnlyFile), utf8("new local-only content"));
    {
        RemoteBrowserModel browser(heldCopy(model, id), password, true);
        browser.load();
        waitUntil(12, [&] { return browser.children().contains(QString()) || browser.errors().contains(QString()); });

        expect(
            [&] {
                const auto root = browser.children().find(QString());
                if (root == browser.children().end())
                    return false;
                for (const RemoteEntry &entry : root->second) {
                    if (entry.name == QLatin1String("local-only"))
                        return entry.localOnly;
                }
                return false;
            },
            QStringLiteral("sync selector includes local-only folders"));

        const QString localOnly = QStringLiteral("local-only");
        browser.toggle(localOnly);
        waitUntil(12, [&] { return browser.children().contains(localOnly) || browser.errors().contains(localOnly); });

        expect(
            [&] {
                const auto listing = browser.children().find(localOnly);
                return listing != browser.children().end() &&
                       entryNames(listing->second) == QStringList{QStringLiteral("new.txt")};
            },
            QStringLiteral("local-only folders can be expanded in the selector"));
        browser.cancel();
    }

    // Choosing the local-only file and the file edited while it was left
    // out: the resynchronisation uploads both.
    edited = heldCopy(model, id);
    edited.enabled = true;
    edited.syncSelection = chosen({QStringLiteral("local-only"), keep});
    const DownloadSelection finalContents = *edited.syncSelection;
    model.save(edited, password);
    waitUntil(15, [&] { return model.status(id).uploaded > 1 || model.checkFailures().contains(id); });

    expect([&] { return serverFileHolds(ftp, localOnlyFile, QStringLiteral("new local-only content")); },
           QStringLiteral("newly selected local-only file uploads during resync"));
    expect([&] { return serverFileHolds(ftp, keep, QStringLiteral("edit after deselection")); },
           QStringLiteral("re-adding a removed item reconciles edits made while deselected"));

    // A relaunch over the same saved state.
    model.shutdown();
    models.relaunched = std::make_unique<AppModel>(false, store, sessionPasswords);
    const AppModel &relaunched = *models.relaunched;
    waitUntil(15, [&] { return watchingOrFailed(relaunched, id); });

    expect(
        [&] {
            const std::optional<Profile> restored = relaunched.profile(id);
            return restored && restored->syncSelection == finalContents;
        },
        QStringLiteral("edited sync contents survive an app restart"));
    expect(
        [&] {
            const std::optional<Profile> restored = relaunched.profile(id);
            return restored &&
                   scannedPaths(scan(*restored)) == QSet<QString>{localOnlyFile, keep};
        },
        QStringLiteral("restored watcher excludes files outside saved selection"));

    // Leaving the group shuts down the relaunched model, then the first one
    // again (which finds nothing left to stop).
}

} // namespace corvane
