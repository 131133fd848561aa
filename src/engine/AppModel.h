#pragma once

#include "engine/BackgroundTask.h"
#include "engine/Job.h"
#include "engine/ProfileStatus.h"
#include "engine/WorkerEvent.h"
#include "model/Fingerprint.h"
#include "model/Profile.h"
#include "model/RelativePath.h"
#include "model/SavedState.h"
#include "model/StateStore.h"
#include "transport/RemoteChange.h"
#include "transport/TransferControl.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace corvane {

struct AppModelTesting;

// The application model: every profile with its status, the sidebar's
// selection, the application-wide alert, the pending reviews of newer server
// files, the failed server checks, the saved state with its store, and the
// one job of each running profile.
//
// It lives on the main thread and is changed only there; each change of a
// published member is announced by that member's signal. The work it starts
// (keyring reads, server checks, watch workers, review downloads) runs on
// background tasks that hold the model weakly and hand their results back
// to the main thread, where a result counts only while the job that made
// it still runs.
// Destroying the model stops its jobs as shutdown() does.
class AppModel final : public QObject {
    Q_OBJECT

public:
    using Paths = std::set<RelativePath>;

    // When a normal model reads its saved state: while it is being made, or
    // on a background task that loadSavedState() starts (so that a window
    // can show before the state is decoded).
    enum class Loading { whenMade, onRequest };

    // A normal model loads the saved state from storeOverride, or from the
    // default store, and starts every enabled profile; a load that fails ends
    // as the alert, with no store and no profiles. A demo model holds one
    // sample profile, reads and writes no saved state, never touches the
    // keyring and starts nothing. Session passwords are consulted before the
    // keyring. Raises nothing.
    explicit AppModel(bool demo = false, std::optional<StateStore> storeOverride = std::nullopt,
                      QMap<QUuid, QString> sessionPasswords = {}, Loading loading = Loading::whenMade);
    ~AppModel() override;

    AppModel(const AppModel &) = delete;
    AppModel &operator=(const AppModel &) = delete;

    // --- Published state --------------------------------------------------
    const QList<Profile> &profiles() const { return m_profiles; }
    const QMap<QUuid, ProfileStatus> &statuses() const { return m_statuses; }
    const std::optional<QUuid> &selection() const { return m_selection; }
    const std::optional<QString> &alert() const { return m_alert; }
    const QMap<QUuid, RemoteReview> &reviews() const { return m_reviews; }
    const std::optional<RemoteReview> &presentedReview() const { return m_presentedReview; }
    const QMap<QUuid, QString> &checkFailures() const { return m_checkFailures; }
    bool demo() const { return m_demo; }
    // False only while a model made with Loading::onRequest has not yet
    // applied its saved state (or its failure to load); until then it has
    // no profiles and saves nothing. loadedChanged() tells the change.
    bool loaded() const { return m_loaded; }

    // Decodes the saved state on a background task and applies it on the
    // main thread: the profiles, the selection, then every enabled profile
    // started, as a model that loads when made does. Once only; does
    // nothing for a model that has loaded.
    void loadSavedState();

    // The views set these three directly.
    void setSelection(const std::optional<QUuid> &id);
    void setAlert(const std::optional<QString> &text);
    void setPresentedReview(const std::optional<RemoteReview> &review);

    // --- Lookups ----------------------------------------------------------
    std::optional<Profile> profile(const std::optional<QUuid> &id) const;
    // The stored status, or the Paused status (not stored) when there is none.
    ProfileStatus status(const QUuid &id) const;
    // The session password, else the keyring's (then kept for the session);
    // a demo model's is empty without one. Raises the password store's error.
    // Asks the keyring on the calling thread; the model's own work asks it
    // on a background task.
    QString password(const QUuid &id);
    // The password the session holds, without asking the keyring.
    std::optional<QString> sessionPassword(const QUuid &id) const;
    // Keeps a password that the caller read from the keyring for the
    // session, as password() does, unless the session has come to hold one
    // meanwhile; returns the one the session holds afterwards.
    QString keepReadPassword(const QUuid &id, const QString &password);
    // True exactly while the profile has a job; runningChanged(id) tells
    // each change.
    bool running(const QUuid &id) const;
    // True while the model applies a report of a job's background work: the
    // changes it tells of then come at that work's pace, not at the pace of
    // a person's actions.
    bool applyingReport() const { return m_applyingReport; }

    // --- Profiles ---------------------------------------------------------
    // These operations and those of the reviews take the identifier by
    // value: callers pass identifiers out of the model's own lists and
    // reviews, which the operations change while they still need it.

    // Who makes the keyring call of save() and remove(): the model itself,
    // or the caller, which made it just before (on a background task, so
    // that an unlock prompt does not hold up the windows).
    enum class KeyringStep { here, doneByCaller };

    // Stores a new or edited profile with its password and, when given, a
    // fresh baseline; then selects it and starts it when it is enabled.
    // Raises validation, folder-conflict, keyring and storage errors.
    void save(const Profile &profile, const QString &password,
              const std::optional<Baseline> &initialBaseline = std::nullopt, KeyringStep keyring = KeyringStep::here);
    // Checks a save as save() does before its keyring write, raising the
    // same validation, folder-conflict and storage errors, and tells whether
    // that save writes the password to the keyring. Changes nothing.
    bool saveWritesKeyring(const Profile &profile, const QString &password) const;
    // Forgets the profile, its keyring item, its baseline and server dates.
    // Raises keyring and storage errors.
    void remove(QUuid id, KeyringStep keyring = KeyringStep::here);
    // Whether remove() deletes the keyring item: not in a demo model.
    bool removeDeletesKeyring() const { return !m_demo; }
    // Pauses a running profile or resumes a paused one, and saves that
    // choice; a failed save becomes the alert.
    void toggle(QUuid id);
    // Starts the profile's job: the initial download it owes, or the server
    // check before watching. Refusals end in the status and the alert.
    // A password that the session does not hold is read from the keyring
    // first, on a background task: meanwhile the profile runs, with its
    // starting status, and the job begins when the password comes back.
    void start(QUuid id);

    // --- Reviews ----------------------------------------------------------
    // Shows the profile's pending review, or none.
    void openReview(QUuid id);
    // "Stay paused": pauses the profile as toggle() does.
    void pauseReview(QUuid id);
    // Stops the profile's job and starts it again with a fresh server check.
    void retryCheck(QUuid id);
    // Replaces the running job of the profile by its watch worker, without
    // the server check.
    void startWithoutCheck(QUuid id);
    // Applies the user's decision on the profile's pending review: the
    // server dates of the unticked files are acknowledged, the ticked files
    // are replaced by their server copies, then watching starts.
    void resolveReview(QUuid id, const Paths &selected);

    // Stops every job, then waits until the stopped tasks have cleaned up
    // after themselves (their private folders removed, their curl reaped):
    // at most a few seconds, after which a task still under way is
    // abandoned and its curl killed. Changes no status and saves nothing;
    // the model stays usable.
    void shutdown();

Q_SIGNALS:
    void loadedChanged();
    void profilesChanged();
    // Any status changed; statusChanged(id) names the profile, emitted
    // just before it (also when the status was added or removed).
    void statusesChanged();
    void statusChanged(QUuid id);
    // running(id) changed: the profile's job was created or removed.
    void runningChanged(QUuid id);
    void selectionChanged();
    void alertChanged();
    void reviewsChanged();
    void presentedReviewChanged();
    void checkFailuresChanged();

private:
    friend struct AppModelTesting;

    // Persistence and the activity log (AppModel.cpp).
    void persist();
    void log(const QUuid &id, const QString &text, bool error = false);
    // Changes fields of the profile's status, storing the Paused status first
    // when it has none.
    void editStatus(const QUuid &id, const std::function<void(ProfileStatus &)> &change);
    void removeCheckFailure(const QUuid &id);
    Profile *storedProfile(const QUuid &id);

    // Saving (AppModelProfiles.cpp): what save() stores, checked.
    struct CheckedSave;
    CheckedSave checkSave(const Profile &given) const;
    bool passwordNeedsWrite(const QUuid &id, const QString &password) const;

    // Passwords (AppModel.cpp). The keyring is read on a background task, so
    // that an unlock prompt holds up no window.
    //
    // The password the session holds, or a demo model's empty one without
    // it; none when only the keyring knows it.
    std::optional<QString> knownPassword(const QUuid &id) const;
    // Reads the profile's password from the keyring, then on the main
    // thread keeps it for the session and hands it to then, or hands the
    // keyring's error to failed: only while the profile's job is still the
    // one it has now (it was not stopped, paused, removed or restarted
    // meanwhile) and the model has not been shut down. Call while the
    // profile has a job.
    void readPassword(const QUuid &id, std::function<void(const QString &secret)> then,
                      std::function<void(const QString &error)> failed);
    // The password that the session holds; without one, none, after
    // starting its read: once it is kept, retry runs again, or the
    // keyring's error becomes the alert, under readPassword()'s rule.
    std::optional<QString> passwordOrRead(const QUuid &id, std::function<void()> retry);

    // Takes the loaded state (or the load's failure) as the model's own and
    // starts its enabled profiles.
    void applyLoaded(std::optional<StateStore> store, SavedState state, std::optional<QString> failure);
    // Starts an enabled profile read from the saved state, refusing one that
    // fails the profile's own validation.
    void startLoaded(const QUuid &id);

    // Jobs (AppModelJobs.cpp).
    // What start() does once it has the password: the worker's initial
    // download, or the server check, as the job of that generation.
    void beginJob(const Profile &profile, const QString &secret, const QUuid &generation,
                  const std::shared_ptr<TransferControl> &control);
    void refuseStart(const Profile &profile, const QString &message);
    void stopJob(const QUuid &id);
    // Makes job the profile's job; a task it replaces finishes by itself.
    void setJob(const QUuid &id, const Job &job);
    // Keeps a stopped or replaced job until its task has returned.
    void retire(const Job &job);
    // Stops every retired task and waits for them (see shutdown()).
    void awaitRetiredTasks();
    void launchWorker(const Profile &profile, const QString &secret, const QUuid &generation,
                      const std::shared_ptr<TransferControl> &control);
    std::function<void(const WorkerEvent &)> workerEvents(const QUuid &id, const QUuid &generation);
    // The generation rule: whether the profile's job is still the one that
    // made a result.
    bool holdsGeneration(const QUuid &id, const QUuid &generation) const;
    Baseline savedBaseline(const QUuid &id) const;
    RemoteDates savedRemoteDates(const QUuid &id) const;

    // The server check (AppModelCheck.cpp).
    BackgroundTask startServerCheck(const Profile &profile, const QString &secret,
                                    const std::shared_ptr<TransferControl> &control, const QUuid &generation);
    void showCheckProgress(const QString &folder, const QUuid &id, const QUuid &generation);
    void finishCheck(const QList<RemoteChange> &changes, const Profile &profile, const QString &secret,
                     const QUuid &generation, const std::shared_ptr<TransferControl> &control);
    void failedCheck(const QString &message, const QUuid &id, const QUuid &generation, bool willRetry);

    // Worker reports (AppModelReports.cpp).
    void receive(const WorkerEvent &event, const QUuid &id);
    void failedSave(const QUuid &id, const QString &message);

    // Reviews (AppModelReviews.cpp).
    void showNextReview();
    void recordRemoteDate(const QString &path, RemoteDate date, const QUuid &id);
    BackgroundTask startReviewDownload(const Profile &profile, const QString &secret,
                                       const std::shared_ptr<TransferControl> &control,
                                       const QList<RemoteChange> &ticked, const QUuid &generation);
    void applyReplacement(const RemoteChange &change, const Fingerprint &fingerprint, const QUuid &id,
                          const QUuid &generation);

    QList<Profile> m_profiles;
    QMap<QUuid, ProfileStatus> m_statuses;
    std::optional<QUuid> m_selection;
    std::optional<QString> m_alert;
    QMap<QUuid, RemoteReview> m_reviews;
    std::optional<RemoteReview> m_presentedReview;
    QMap<QUuid, QString> m_checkFailures;
    SavedState m_state;
    std::optional<StateStore> m_store;
    QMap<QUuid, Job> m_jobs;
    QList<Job> m_retired;
    QMap<QUuid, QString> m_passwords;
    const bool m_demo;
    bool m_loaded = true;
    bool m_applyingReport = false;
    // The store a model made with Loading::onRequest will load, and the
    // task that loads it.
    std::optional<StateStore> m_pendingStore;
    BackgroundTask m_loading;
    // The keyring reads under way (and some that have ended); shutdown()
    // abandons them.
    QList<BackgroundTask> m_passwordReads;
};

} // namespace corvane
