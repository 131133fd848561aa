/*
 * Stores, removes and pauses profiles, keeping the list, the saved state, the keyring and the
 * running job in step. A save is first worked out on a copy, where errors can be raised before
 * anything changes; then the password is written, the job stopped, and the new profile persisted
 * or rolled back. Starting comes last, once password and status are in place. Removing and pausing
 * likewise stop the job before they change the stored profile.
 */
#include "engine/AppModel.h"

#include "engine/ModelMessages.h"
#include "model/Errors.h"
#include "model/PasswordStore.h"

namespace corvane {

namespace {

// Keeps the entries of map whose path both profiles include in sync.
template <typename Map>
void keepSyncedByBoth(Map &map, const Profile &now, const Profile &before)
{
    // An entry needs both: a path that is newly included was not synced before, so an old entry
    // for it is dropped, as is that of a path now excluded.
    map.erase_if([&](const auto &entry) {
        return !now.includesInSync(entry.first) || !before.includesInSync(entry.first);
    });
}

} // namespace

struct AppModel::CheckedSave {
    // A copy from before the save; none for a new profile.
    std::optional<Profile> old;
    // The profile to store, which can differ from the given one in its download fields and its
    // enabled flag.
    Profile valid;
    // The sync contents differ from the stored profile's.
    bool contentsChanged = false;
};

// Changes nothing in the model, so save() and saveWritesKeyring() can share it and reach the same
// verdict.
AppModel::CheckedSave AppModel::checkSave(const Profile &given) const
{
    CheckedSave checked{profile(given.id), given};
    Profile working = given;

    // New sync contents are downloaded before watching resumes.
    checked.contentsChanged = checked.old && checked.old->effectiveSyncSelection() != working.effectiveSyncSelection();
    // If the selection grows from one folder to two, the new selection becomes the initial
    // download and needsDownload turns true, so the next start downloads instead of checking the
    // server.
    if (checked.contentsChanged && working.effectiveSyncSelection()) {
        const DownloadSelection contents = *working.effectiveSyncSelection();
        working.initialDownloadSelection = contents;
        working.needsDownload = contents.hasSelection();
    }
    // Storing an empty selection is allowed, but only switched off, so save() does not go on to
    // start it.
    if (working.hasEmptySyncSelection()) {
        working.enabled = false;
        working.needsDownload = false;
    }

    // Validates after the adjustments above, so the checks apply to what will be stored.
    checked.valid = working.validated();
    const Profile &valid = checked.valid;
    // A disabled profile may share its folder; the conflict counts once both are enabled.
    if (valid.enabled) {
        for (const Profile &other : std::as_const(m_profiles)) {
            if (other.id != valid.id && other.enabled && messages::sameText(other.localFolder, valid.localFolder)) {
                throw SyncError::message(QStringLiteral(
                    "Another active profile already watches this local folder. Pause it before using this profile."));
            }
        }
    }
    // A model without a store cannot save the profile: the keyring is not
    // written for a profile that would not exist.
    if (!m_demo && !m_store)
        throw SyncError::message(messages::storageUnavailable());
    return checked;
}

bool AppModel::passwordNeedsWrite(const QUuid &id, const QString &password) const
{
    if (m_demo)
        return false;
    const auto known = m_passwords.constFind(id);
    // Compares with the session's password only. One the session does not hold counts as needing
    // the write, even if the keyring has the same.
    return known == m_passwords.cend() || *known != password;
}

bool AppModel::saveWritesKeyring(const Profile &profile, const QString &password) const
{
    return passwordNeedsWrite(checkSave(profile).valid.id, password);
}

void AppModel::save(const Profile &given, const QString &password, const std::optional<Baseline> &initialBaseline,
                    KeyringStep keyring)
{
    const CheckedSave checked = checkSave(given);
    const std::optional<Profile> &old = checked.old;
    const bool contentsChanged = checked.contentsChanged;
    const Profile &valid = checked.valid;

    // Before any change to the model: if the keyring raises an error, the profile and its running
    // job stay as they were.
    if (keyring == KeyringStep::here && passwordNeedsWrite(valid.id, password))
        PasswordStore::save(password, valid.id);

    stopJob(valid.id);
    // Snapshots for the rollback below. They restore the profiles and the saved state, but not the
    // job, which has already stopped.
    const QList<Profile> previousProfiles = m_profiles;
    const SavedState previousState = m_state;

    if (Profile *stored = storedProfile(valid.id))
        *stored = valid;
    else
        m_profiles.append(valid);

    const QString key = uuidText(valid.id);
    if (initialBaseline) {
        m_state.baselines.insert(key, *initialBaseline);
        // Server dates recorded earlier do not belong to the fresh baseline.
        if (m_state.remoteDates)
            m_state.remoteDates->remove(key);
    }
    // A change of contents implies a stored profile, so old holds a value here.
    if (contentsChanged) {
        keepSyncedByBoth(m_state.baselines[key], valid, *old);
        if (m_state.remoteDates && m_state.remoteDates->contains(key))
            keepSyncedByBoth((*m_state.remoteDates)[key], valid, *old);
    }

    try {
        persist();
    } catch (...) {
        m_profiles = previousProfiles;
        m_state = previousState;
        // The job has stopped: the status must not go on showing it at work.
        if (m_statuses.contains(valid.id))
            editStatus(valid.id, [](ProfileStatus &status) { status.active = false; });
        throw;
    }
    Q_EMIT profilesChanged();

    // Kept before start() runs, which then finds the password in the session and needs no keyring
    // read.
    m_passwords.insert(valid.id, password);
    ProfileStatus reset;
    if (valid.hasEmptySyncSelection()) {
        reset.title = QStringLiteral("Nothing selected");
        reset.detail = QStringLiteral("Choose files or folders in Edit sync contents to resume syncing.");
    }
    m_statuses.insert(valid.id, reset);
    Q_EMIT statusChanged(valid.id);
    Q_EMIT statusesChanged();
    setSelection(valid.id);

    // Must follow the status reset, which would otherwise wipe what start() writes into the
    // status.
    if (valid.enabled)
        start(valid.id);
}

void AppModel::remove(QUuid id, KeyringStep keyring)
{
    // Comes first, so a keyring error leaves the profile in place and running.
    if (keyring == KeyringStep::here && removeDeletesKeyring())
        PasswordStore::remove(id);
    stopJob(id);

    const qsizetype removed = m_profiles.removeIf([&](const Profile &profile) { return profile.id == id; });
    if (removed > 0)
        Q_EMIT profilesChanged();
    const QString key = uuidText(id);
    m_state.baselines.remove(key);
    if (m_state.remoteDates)
        m_state.remoteDates->remove(key);

    // A failed save rolls nothing back: the profile is gone from memory.
    persist();

    if (m_statuses.remove(id) > 0) {
        Q_EMIT statusChanged(id);
        Q_EMIT statusesChanged();
    }
    m_passwords.remove(id);
    // The selection moves to the first remaining profile, or to none.
    if (m_selection == id)
        setSelection(m_profiles.isEmpty() ? std::nullopt : std::optional<QUuid>(m_profiles.first().id));
}

void AppModel::toggle(QUuid id)
{
    Profile *stored = storedProfile(id);
    if (!stored)
        return;

    // Decided by the job, not by the enabled flag: an enabled profile whose start was refused is
    // tried again.
    if (!running(id)) {
        stored->enabled = true;
        Q_EMIT profilesChanged();
        start(id);
    } else {
        stopJob(id);
        storedProfile(id)->enabled = false;
        Q_EMIT profilesChanged();
        editStatus(id, [](ProfileStatus &status) {
            status.active = false;
            status.title = QStringLiteral("Paused");
            status.detail = QStringLiteral("Local changes will upload when you resume.");
        });
        log(id, QStringLiteral("Watching paused."));
    }

    try {
        // Runs after start(), so it also saves an enabled flag that a refusal has switched off
        // again.
        persist();
    } catch (const std::exception &error) {
        setAlert(localizedDescription(error));
    }
}

} // namespace corvane
