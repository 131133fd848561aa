#include "engine/AppModel.h"

#include "engine/BackgroundKeyring.h"
#include "engine/FreeMemory.h"
#include "engine/MainThread.h"
#include "engine/ModelMessages.h"
#include "model/Errors.h"
#include "model/PasswordStore.h"
#include "transport/PrivateFolder.h"

#include <QPointer>

#include <chrono>
#include <memory>

namespace corvane {

namespace {

// The one profile of a demo model. Its host is a placeholder under a
// domain reserved for examples.
Profile sampleProfile()
{
    Profile profile;
    profile.name = QStringLiteral("My website");
    profile.host = QStringLiteral("ftp.example.com");
    profile.username = QStringLiteral("webmaster");
    profile.localFolder = QStringLiteral("/home/you/Projects/website");
    return profile;
}

using namespace std::chrono_literals;

// How long shutdown() waits for stopped tasks: after the first stop, and
// after killing the curl of those still under way.
constexpr auto kStopGrace = 3s;
constexpr auto kKillGrace = 1s;

QString loadFailure(const std::exception &error)
{
    return QStringLiteral("Could not load saved profiles: ") + localizedDescription(error)
        + QStringLiteral(". Your saved file has been left untouched.");
}

// What reading the saved state gave: the store and its state, or why it
// failed. Safe to make on any thread.
struct LoadResult {
    std::optional<StateStore> store;
    SavedState state;
    std::optional<QString> failure;
};

LoadResult loadState(std::optional<StateStore> storeOverride)
{
    // What processes that ended without cleaning up left in the temporary
    // folder, copies of the users' files among it.
    PrivateFolder::removeAbandoned();
    LoadResult result;
    try {
        StateStore candidate = storeOverride ? std::move(*storeOverride) : StateStore();
        result.state = candidate.load();
        result.store = std::move(candidate);
    } catch (const std::exception &error) {
        result.failure = loadFailure(error);
    }
    return result;
}

} // namespace

AppModel::AppModel(bool demo, std::optional<StateStore> storeOverride, QMap<QUuid, QString> sessionPasswords,
                   Loading loading)
    : m_passwords(std::move(sessionPasswords)), m_demo(demo)
{
    returnLargeBlocksWhenFreed();
    // A failing callback of this model's tasks becomes its alert.
    MainThread::setReporter(this, [this](const QString &message) { setAlert(message); });
    if (demo) {
        m_profiles = {sampleProfile()};
        m_selection = m_profiles.first().id;
        m_statuses.insert(m_selection.value(), ProfileStatus());
        return;
    }
    if (loading == Loading::onRequest) {
        m_loaded = false;
        m_pendingStore = std::move(storeOverride);
        return;
    }
    const LoadResult result = loadState(std::move(storeOverride));
    applyLoaded(result.store, result.state, result.failure);
}

void AppModel::loadSavedState()
{
    if (m_loaded || !m_loading.finished())
        return;
    const QPointer<AppModel> self(this);
    m_loading = BackgroundTask::start([self, store = std::move(m_pendingStore)](std::stop_token stop) mutable {
        auto result = std::make_shared<LoadResult>(loadState(std::move(store)));
        if (stop.stop_requested())
            return;
        // After shutdown() nothing more starts.
        MainThread::post([self, stop, result] {
            if (self && !stop.stop_requested())
                self->applyLoaded(std::move(result->store), std::move(result->state), result->failure);
        });
    });
    m_pendingStore.reset();
}

void AppModel::applyLoaded(std::optional<StateStore> store, SavedState state, std::optional<QString> failure)
{
    const bool wasLoaded = m_loaded;
    m_loaded = true;
    if (failure) {
        // Without a store nothing is ever written, so the file that failed
        // to load stays exactly as it is.
        setAlert(failure);
    } else {
        m_state = std::move(state);
        m_store = std::move(store);
        returnFreeMemory(); // what decoding needed beyond the state itself
        m_profiles = m_state.profiles;
        for (const Profile &profile : std::as_const(m_profiles))
            m_statuses.insert(profile.id, ProfileStatus());
        if (!m_profiles.isEmpty())
            m_selection = m_profiles.first().id;
    }
    if (!wasLoaded) {
        Q_EMIT statusesChanged();
        Q_EMIT profilesChanged();
        Q_EMIT selectionChanged();
        Q_EMIT loadedChanged();
    }
    if (failure)
        return;
    // Starting may switch a refused profile off; the list of identifiers to
    // start is taken first.
    QList<QUuid> enabled;
    for (const Profile &profile : std::as_const(m_profiles)) {
        if (profile.enabled)
            enabled.append(profile.id);
    }
    for (const QUuid &id : std::as_const(enabled))
        startLoaded(id);
}

void AppModel::startLoaded(const QUuid &id)
{
    // A profile read from the file has not been through the editor's
    // checks (the file may have been edited or damaged): one that fails
    // them is not started, and its status says why.
    const std::optional<Profile> loaded = profile(id);
    if (!loaded)
        return;
    try {
        [[maybe_unused]] const Profile valid = loaded->validated();
    } catch (const std::exception &error) {
        refuseStart(*loaded, localizedDescription(error));
        return;
    }
    start(id);
}

AppModel::~AppModel()
{
    // Nobody is told about the changes of a model that goes.
    blockSignals(true);
    shutdown();
}

void AppModel::setSelection(const std::optional<QUuid> &id)
{
    if (m_selection == id)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
}

void AppModel::setAlert(const std::optional<QString> &text)
{
    if (m_alert == text)
        return;
    m_alert = text;
    Q_EMIT alertChanged();
}

void AppModel::setPresentedReview(const std::optional<RemoteReview> &review)
{
    if (m_presentedReview == review)
        return;
    m_presentedReview = review;
    Q_EMIT presentedReviewChanged();
}

std::optional<Profile> AppModel::profile(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    for (const Profile &profile : m_profiles) {
        if (profile.id == *id)
            return profile;
    }
    return std::nullopt;
}

ProfileStatus AppModel::status(const QUuid &id) const
{
    return m_statuses.value(id, ProfileStatus());
}

QString AppModel::password(const QUuid &id)
{
    if (const std::optional<QString> known = knownPassword(id))
        return *known;
    return keepReadPassword(id, PasswordStore::read(id));
}

std::optional<QString> AppModel::knownPassword(const QUuid &id) const
{
    if (const std::optional<QString> known = sessionPassword(id))
        return known;
    // A demo model never asks the keyring: its sample has no password
    // there, and asking could raise an unlock prompt.
    if (m_demo)
        return QString();
    return std::nullopt;
}

void AppModel::readPassword(const QUuid &id, std::function<void(const QString &secret)> then,
                            std::function<void(const QString &error)> failed)
{
    const QUuid generation = m_jobs.value(id).generation;
    m_passwordReads.removeIf([](const BackgroundTask &read) { return read.finished(); });
    m_passwordReads.append(BackgroundKeyring::read(
        id, this,
        [this, id, generation, then = std::move(then), failed = std::move(failed)](const QString &stored,
                                                                                  const std::optional<QString> &error) {
            if (!holdsGeneration(id, generation))
                return;
            if (error)
                failed(*error);
            else
                then(keepReadPassword(id, stored));
        }));
}

std::optional<QString> AppModel::passwordOrRead(const QUuid &id, std::function<void()> retry)
{
    if (const std::optional<QString> known = knownPassword(id))
        return known;
    readPassword(
        id, [retry = std::move(retry)](const QString &) { retry(); },
        [this](const QString &error) { setAlert(error); });
    return std::nullopt;
}

std::optional<QString> AppModel::sessionPassword(const QUuid &id) const
{
    const auto known = m_passwords.constFind(id);
    if (known == m_passwords.cend())
        return std::nullopt;
    return *known;
}

QString AppModel::keepReadPassword(const QUuid &id, const QString &password)
{
    if (const std::optional<QString> known = sessionPassword(id))
        return *known;
    m_passwords.insert(id, password);
    return password;
}

bool AppModel::running(const QUuid &id) const
{
    return m_jobs.contains(id);
}

void AppModel::shutdown()
{
    // A keyring read may wait for an unlock prompt as long as the user
    // lets it: it is abandoned, not waited for, and brings back nothing.
    for (const BackgroundTask &read : std::as_const(m_passwordReads))
        read.stop();
    // A load under way reads a file and returns; the process must not end
    // while it does, and what it read is not applied.
    m_loading.stop();
    m_loading.waitUntilFinished(std::chrono::steady_clock::now() + kStopGrace);
    const QList<QUuid> running = m_jobs.keys();
    for (const QUuid &id : running)
        stopJob(id);
    awaitRetiredTasks();
}

void AppModel::retire(const Job &job)
{
    m_retired.removeIf([](const Job &old) { return old.task.finished(); });
    m_retired.append(job);
}

void AppModel::awaitRetiredTasks()
{
    // A stopped task removes its private folders and reaps its curl on its
    // way out; the process must not end before it has.
    for (const Job &job : std::as_const(m_retired))
        job.stop();
    const auto waitAll = [this](std::chrono::steady_clock::duration grace) {
        const auto deadline = std::chrono::steady_clock::now() + grace;
        bool all = true;
        for (const Job &job : std::as_const(m_retired))
            all = job.task.waitUntilFinished(deadline) && all;
        return all;
    };
    if (!waitAll(kStopGrace)) {
        for (const Job &job : std::as_const(m_retired)) {
            if (!job.task.finished())
                job.control->kill();
        }
        waitAll(kKillGrace);
    }
    m_retired.clear();
}

void AppModel::persist()
{
    if (m_demo)
        return;
    // Before the saved state is loaded, writing would replace it.
    if (!m_store || !m_loaded)
        throw SyncError::message(messages::storageUnavailable());
    m_state.profiles = m_profiles;
    m_store->save(m_state);
}

void AppModel::log(const QUuid &id, const QString &text, bool error)
{
    editStatus(id, [&](ProfileStatus &status) {
        status.activity.prepend(Activity(text, error));
        if (status.activity.size() > ProfileStatus::kActivityLimit)
            status.activity.erase(status.activity.begin() + ProfileStatus::kActivityLimit, status.activity.end());
    });
}

void AppModel::editStatus(const QUuid &id, const std::function<void(ProfileStatus &)> &change)
{
    auto status = m_statuses.find(id);
    if (status == m_statuses.end())
        status = m_statuses.insert(id, ProfileStatus());
    change(*status);
    Q_EMIT statusChanged(id);
    Q_EMIT statusesChanged();
}

void AppModel::removeCheckFailure(const QUuid &id)
{
    if (m_checkFailures.remove(id) > 0)
        Q_EMIT checkFailuresChanged();
}

Profile *AppModel::storedProfile(const QUuid &id)
{
    for (Profile &profile : m_profiles) {
        if (profile.id == id)
            return &profile;
    }
    return nullptr;
}

} // namespace corvane
