/*
 * Keeps a folder tree that is listed lazily, one folder per background task. toggle() or load()
 * starts a listing, the task hands its outcome back to the main thread, and finish() stores the
 * entries or the error under the folder's path; rows() then flattens what is loaded and expanded.
 * The task works on copies taken when it starts, so the model's maps and sets need no lock. Each
 * listing has its own control, through which cancel() reaches it.
 */
#include "editor/RemoteBrowserModel.h"

#include "editor/FolderListing.h"
#include "engine/BackgroundTask.h"
#include "engine/MainThread.h"
#include "model/Errors.h"
#include "transport/FTPTransport.h"

#include <QPointer>
#include <QStringList>

#include <exception>
#include <utility>

namespace corvane {

namespace {

// The empty path stands for the root: a/b gives a, and a gives the root.
QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString childPath(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

void appendRows(const RemoteBrowserModel &model, const QString &folder, int depth, QList<RemoteBrowserRow> &rows)
{
    // An expanded folder whose listing has not arrived adds no rows beneath its own.
    const auto listing = model.children().find(folder);
    if (listing == model.children().end())
        return;
    for (const RemoteEntry &entry : listing->second) {
        const QString path = childPath(folder, entry.name);
        rows.append(RemoteBrowserRow{path, entry, depth});
        if (entry.directory && model.expanded().contains(path))
            appendRows(model, path, depth + 1, rows);
    }
}

} // namespace

// What a listing hands back to the main thread: its entries, or the error
// that ended it.
struct RemoteBrowserModel::Outcome {
    QList<RemoteEntry> entries;
    std::exception_ptr error;
};

RemoteBrowserModel::RemoteBrowserModel(Profile profile, QString password, bool includeLocal, QObject *parent)
    : QObject(parent), m_profile(std::move(profile)), m_password(std::move(password)), m_includeLocal(includeLocal),
      m_expanded{RelativePath()}
{
}

RemoteBrowserModel::~RemoteBrowserModel()
{
    cancel();
}

QList<RemoteBrowserRow> RemoteBrowserModel::rows() const
{
    QList<RemoteBrowserRow> rows;
    appendRows(*this, QString(), 0, rows);
    return rows;
}

void RemoteBrowserModel::toggle(const QString &path)
{
    const RelativePath key(path);
    // Collapsing keeps the stored entries, so opening the folder again needs no new listing. After
    // a failed first listing there are none, and opening it again retries.
    if (m_expanded.erase(key) > 0) {
        Q_EMIT expandedChanged();
        return;
    }
    m_expanded.insert(key);
    Q_EMIT expandedChanged();
    if (!m_children.contains(key))
        load(path);
}

void RemoteBrowserModel::load(const QString &path)
{
    const RelativePath key(path);
    // A second listing of the same folder would replace the first one's control, leaving cancel()
    // unable to reach it.
    if (m_loading.contains(key))
        return;

    // Counts path components: the root has 0 and a/b has 2. A folder exactly at the limit is still
    // listed.
    if (path.split(QLatin1Char('/'), Qt::SkipEmptyParts).size() > maximumDepth) {
        m_errors[key] = QStringLiteral("Maximum folder depth reached.");
        Q_EMIT errorsChanged();
        return;
    }

    auto control = std::make_shared<TransferControl>();
    const bool localOnly = localOnlyDirectory(path);

    m_controls[key] = control;
    m_loading.insert(key);
    const bool hadError = m_errors.erase(key) > 0;
    // Announced once the state is whole again, so that every view reads a
    // consistent model.
    Q_EMIT loadingChanged();
    if (hadError)
        Q_EMIT errorsChanged();

    BackgroundTask::start([transport = FTPTransport(m_profile, m_password, control), path, key, localOnly,
                           includeLocal = m_includeLocal, model = QPointer<RemoteBrowserModel>(this)](std::stop_token) {
        Outcome outcome;
        try {
            outcome.entries = browser::listFolder(transport, path, includeLocal, localOnly);
        } catch (...) {
            // Carries an exception of whatever type to the main thread, where finish() sorts it
            // out.
            outcome.error = std::current_exception();
        }
        // The model is read on the main thread only; a model that has gone
        // away meanwhile drops the result.
        MainThread::post([model, key, control = transport.control(), outcome = std::move(outcome)] {
            if (model)
                model->finish(key, control, outcome);
        });
    });
}

void RemoteBrowserModel::finish(const RelativePath &path, const std::shared_ptr<TransferControl> &control,
                                const Outcome &outcome)
{
    // A stopped handle wins over whatever the listing returned, also when
    // its background part had finished before the cancel: a cancelled
    // listing stores neither entries nor an error.
    std::exception_ptr error;
    try {
        control->check();
        error = outcome.error;
    } catch (...) {
        error = std::current_exception();
    }

    bool storedEntries = false;
    bool storedError = false;
    if (!error) {
        m_children[path] = outcome.entries;
        storedEntries = true;
    } else {
        // Rethrown to tell a stop from a failure by type. The cancellation handler comes first, so
        // that a stop is not recorded as an error.
        try {
            std::rethrow_exception(error);
        } catch (const CancellationError &) {
            // Stopped: the folder stays as it was.
        } catch (const std::exception &failure) {
            m_errors[path] = localizedDescription(failure);
            storedError = true;
        }
    }
    // Cleared before the signals, so that a slot that reads the model or loads the folder again
    // finds this listing ended.
    m_loading.erase(path);
    m_controls.erase(path);

    if (storedEntries)
        Q_EMIT childrenChanged();
    if (storedError)
        Q_EMIT errorsChanged();
    Q_EMIT loadingChanged();
}

void RemoteBrowserModel::cancel()
{
    // Only asks the listings to stop; their controls and loading marks stay until finish() removes
    // them.
    for (const auto &[path, control] : m_controls)
        control->cancel();
}

bool RemoteBrowserModel::localOnlyDirectory(const QString &path) const
{
    if (path.isEmpty())
        return false;
    // For a/b this looks for b among the entries of a. A parent that has not been listed gives
    // false, so the server is asked.
    const auto listing = m_children.find(parentPath(path));
    if (listing == m_children.end())
        return false;
    const RelativePath name(lastComponent(path));
    for (const RemoteEntry &entry : listing->second) {
        if (RelativePath(entry.name) == name)
            return entry.localOnly;
    }
    return false;
}

} // namespace corvane
