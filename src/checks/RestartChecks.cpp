/*
 * Starts the application model several times over saved state and checks what a launch does when
 * the local file, the saved baseline and the server copy disagree. What one launch learns reaches
 * the next only through the state store and the files, so the order of the relaunches matters and
 * each model is shut down before the next opens the same store. A separate store holds the profile
 * with the unchosen download, which keeps that case out of the main sequence. The server's
 * existing.txt is the one left by the earlier groups.
 */
#include "checks/Checks.h"

#include "checks/CheckFiles.h"
#include "checks/IntegrationSupport.h"
#include "engine/AppModel.h"
#include "model/Errors.h"
#include "model/FileAccess.h"
#include "model/Scan.h"
#include "model/StateStore.h"

#include <QFile>

#include <memory>

namespace corvane {

namespace {

// The relaunched models of the group. Whatever way the group ends, each one
// that exists is shut down, also when it was shut down before.
struct Relaunches {
    std::unique_ptr<AppModel> first;
    std::unique_ptr<AppModel> second;
    std::unique_ptr<AppModel> third;

    Relaunches() = default;
    Relaunches(const Relaunches &) = delete;
    Relaunches &operator=(const Relaunches &) = delete;
    ~Relaunches()
    {
        // The list holds pointers because an initializer list copies its elements and a unique_ptr
        // cannot be copied. A member is still null if the group ended before that relaunch, and a
        // model that was already shut down gets a second call here.
        for (const std::unique_ptr<AppModel> *model : {&first, &second, &third}) {
            if (*model)
                (*model)->shutdown();
        }
    }
};

} // namespace

void Checks::restartChecks(const Profile &fixture, const FTPTransport &ftp)
{
    using namespace integration;

    // Set-up: a model folder out of every other profile's way, holding the
    // one file the relaunches sync, edited since its last sync.
    const QString modelFolder = fixture.localFolder + QStringLiteral("/.corvane-model-tests");
    checks::createFolders(modelFolder);

    Profile profile = fixture;
    // A new id keeps this profile's saved baseline, reviews and status apart from those of the
    // fixture profile it is copied from.
    profile.id = QUuid::createUuid();
    profile.localFolder = modelFolder;
    profile.enabled = true;
    const QUuid id = profile.id;

    const QString modelFile = modelFolder + QStringLiteral("/existing.txt");
    checks::writeFile(modelFile, QByteArrayLiteral("original desktop version"));
    // Both dates lie in 1970, so a server copy with any ordinary date counts as newer. Without
    // them the local file would carry the current time, and the first relaunch might have no newer
    // server copy to offer.
    setModificationDate(modelFile, 1000);
    // The scan has to come between the two writes: it records the file as last synced, so the
    // second text at 1001 differs from the baseline and counts as an edit made while the
    // application was closed.
    const Baseline offline = scan(profile);
    checks::writeFileAtomically(modelFile, QByteArrayLiteral("a pending desktop edit"));
    setModificationDate(modelFile, 1001);

    const StateStore mainStore(modelFolder + QStringLiteral("/.corvane-state"));
    mainStore.save(SavedState{{profile}, {{uuidText(id), offline}}, std::nullopt});

    const StateStore unconfirmedStore(modelFolder + QStringLiteral("/.corvane-unconfirmed-state"));
    Profile legacy = profile;
    // The profile stays enabled, so the pause that is checked below has to come from the model and
    // not from the saved setting.
    legacy.needsDownload = true;
    legacy.initialDownloadSelection.reset();
    unconfirmedStore.save(SavedState{{legacy}, {{uuidText(id), offline}}, std::nullopt});

    const QMap<QUuid, QString> passwords{{id, ftp.password()}};
    // A profile the model does not know is not paused: it must exist, have no running worker and
    // be switched off.
    const auto paused = [id](const AppModel &model) {
        const std::optional<Profile> found = model.profile(id);
        return !model.running(id) && found && !found->enabled;
    };
    const auto title = [id](const AppModel &model) { return model.status(id).title; };
    // The returned closure refers to the model, which must therefore outlive the wait. A failed
    // check also ends the wait, so an error shows up at once and not after the full 12 seconds.
    const auto reviewedOrFailed = [id](const AppModel &model) {
        return [&model, id] { return model.reviews().contains(id) || model.checkFailures().contains(id); };
    };
    // A review ends this wait as well, though it is not the wanted outcome; watchingWithoutReview
    // then tells the two apart.
    const auto watchingOrReviewed = [id, title](const AppModel &model) {
        return [&model, id, title] { return title(model) == QStringLiteral("Watching") || model.reviews().contains(id); };
    };
    const auto watchingWithoutReview = [id, title](const AppModel &model) {
        return title(model) == QStringLiteral("Watching") && !model.reviews().contains(id);
    };
    // Returns a copy of the change, or nothing when there is no review or it lists no changes, so
    // callers need not test for the review first.
    const auto firstChange = [id](const AppModel &model) -> std::optional<RemoteChange> {
        const auto review = model.reviews().constFind(id);
        if (review == model.reviews().cend() || review->changes.isEmpty())
            return std::nullopt;
        return review->changes.first();
    };

    // A profile that owes a download whose contents were never chosen.
    {
        AppModel unconfirmed(false, unconfirmedStore, passwords);
        expect([&] { return paused(unconfirmed); },
               QStringLiteral("legacy unfinished download pauses on launch until selection is confirmed"));
        expect([&] { return title(unconfirmed) == QStringLiteral("Choose download contents"); },
               QStringLiteral("paused legacy download explains how to choose contents"));
        expect(
            [&] {
                // Reads the store afresh, since the pause has to be on disk, not just in the
                // model's memory, to last until the next launch.
                const SavedState saved = unconfirmedStore.load();
                return !saved.profiles.isEmpty() && !saved.profiles.first().enabled;
            },
            QStringLiteral("unconfirmed startup download stays paused across relaunch"));
        // legacy still has no selection, so even an explicit save with a valid password has to
        // raise.
        expect([&] { return throws([&] { unconfirmed.save(legacy, ftp.password(), offline); }); },
               QStringLiteral("saving cannot bypass mandatory initial selection"));
        unconfirmed.shutdown();
    }

    // Declared after the stores and the passwords, so that leaving the function, also by an
    // exception, shuts the models down before those are destroyed.
    Relaunches models;

    // First relaunch: the server copy is newer than the edited local file.
    models.first = std::make_unique<AppModel>(false, mainStore, passwords);
    AppModel &first = *models.first;
    waitUntil(12, reviewedOrFailed(first));
    expect(
        [&] {
            const auto review = first.reviews().constFind(id);
            return review != first.reviews().cend() && review->changes.size() == 1;
        },
        QStringLiteral("app restart presents newer-server review before uploads"));
    expect(
        [&] {
            const std::optional<RemoteChange> change = firstChange(first);
            return change && change->bothChanged;
        },
        QStringLiteral("restart review identifies pending local edits too"));

    // These are the server's bytes before any decision. They serve three comparisons: nothing is
    // uploaded during the review, the approved download installs exactly them, and the third
    // relaunch leaves them in place.
    const QByteArray snapshot = ftp.run(QStringLiteral("existing.txt"));
    // Gives an upload that should not happen time to reach the server; comparing at once would
    // prove little.
    pause(2.2);
    expect([&] { return ftp.run(QStringLiteral("existing.txt")) == snapshot; },
           QStringLiteral("uploads remain paused while awaiting review"));

    first.resolveReview(id, {QStringLiteral("existing.txt")});
    waitUntil(12, [&] { return title(first) == QStringLiteral("Watching") || first.checkFailures().contains(id); });
    expect([&] { return title(first) == QStringLiteral("Watching"); },
           QStringLiteral("approved download completes before watcher starts"));
    expect([&] { return readFileBytes(modelFile) == snapshot; }, QStringLiteral("approved review installs server contents"));
    // Installing the download changes the watched file. Unless the baseline takes in the new
    // fingerprint, the watcher would see a local edit and send the file straight back.
    expect([&] { return first.status(id).uploaded == 0; },
           QStringLiteral("downloaded server changes are acknowledged without re-upload"));

    first.toggle(id);
    // Tested without a wait, so toggle must have taken effect by the time it returns.
    expect([&] { return !first.running(id); }, QStringLiteral("pause stops the current watcher"));

    // The second toggle also leaves the profile enabled, which the next relaunch needs in order to
    // reach "Watching".
    first.toggle(id);
    waitUntil(12, watchingOrReviewed(first));
    expect([&] { return watchingWithoutReview(first); },
           QStringLiteral("manual resume checks and accepts already acknowledged server revision"));
    first.shutdown();

    // Second relaunch: the acknowledgement was saved.
    models.second = std::make_unique<AppModel>(false, mainStore, passwords);
    AppModel &second = *models.second;
    waitUntil(12, watchingOrReviewed(second));
    expect([&] { return watchingWithoutReview(second); }, QStringLiteral("saved acknowledgement survives an app restart"));
    second.shutdown();
    pause(2.2);

    // Another FTP client replaces the server copy.
    const QString externalFolder = modelFolder + QStringLiteral("/.corvane-external");
    // The other client works from a folder of its own, so modelFile stays as the baseline knows it
    // and only the server side changes.
    checks::createFolders(externalFolder);
    checks::writeFile(externalFolder + QStringLiteral("/existing.txt"), QByteArrayLiteral("edited using another FTP app"));
    Profile external = fixture;
    external.localFolder = externalFolder;
    const FTPTransport externalTransport = transportFor(external, ftp);
    externalTransport.upload(QStringLiteral("existing.txt"),
                             Fingerprint::read(externalFolder + QStringLiteral("/existing.txt")));

    // Third relaunch: the new server copy is offered, and "Stay paused"
    // downloads nothing.
    models.third = std::make_unique<AppModel>(false, mainStore, passwords);
    AppModel &third = *models.third;
    waitUntil(12, reviewedOrFailed(third));
    expect(
        [&] {
            const std::optional<RemoteChange> change = firstChange(third);
            // The first relaunch expected true because the local file had been edited too. Here it
            // still equals the acknowledged copy, so the server is the only side that changed.
            return change && !change->bothChanged;
        },
        QStringLiteral("later external FTP edit is offered on next restart"));
    third.pauseReview(id);
    expect([&] { return paused(third); }, QStringLiteral("stay-paused review choice stops startup sync"));
    // The server now holds the other client's text, so a local file still equal to the old
    // snapshot shows that nothing was downloaded.
    expect([&] { return readFileBytes(modelFile) == snapshot; },
           QStringLiteral("no server file is downloaded without a review choice"));
    third.shutdown();
}

} // namespace corvane
