/*
 * Moves the password store's calls off the main thread. The three operations share one helper,
 * which runs the store call on a new task and brings the result or the error text back through
 * handBackTo. Saving and removing have no result, so their calls return an empty string to fit the
 * helper, and errorOnly drops it before the caller's callback runs.
 */
#include "engine/BackgroundKeyring.h"

#include "engine/BackgroundTask.h"
#include "engine/HandBack.h"
#include "model/Errors.h"
#include "model/PasswordStore.h"

namespace corvane {

namespace {

// Runs call on a background task and hands what it returned, or the
// description of what it raised, to done on the main thread, unless the
// task has been stopped by then.
BackgroundTask runOffTheMainThread(QObject *context, std::function<QString()> call, BackgroundKeyring::ReadDone done)
{
    // The token travels with the result and is tested on the main thread, just before done would
    // run. A stop requested there after the result was queued therefore still keeps it from being
    // delivered.
    auto report = handBackTo(context, [done = std::move(done)](std::stop_token stop, QString password,
                                                               std::optional<QString> error) {
        if (!stop.stop_requested())
            done(std::move(password), std::move(error));
    });
    return BackgroundTask::start([call = std::move(call), report](std::stop_token stop) {
        try {
            // If call() raises, report is not entered here, so the catch branch makes the only
            // report.
            report(stop, call(), std::optional<QString>());
        } catch (const std::exception &error) {
            report(stop, QString(), std::optional<QString>(localizedDescription(error)));
        }
    });
}

BackgroundKeyring::ReadDone errorOnly(BackgroundKeyring::Done done)
{
    return [done = std::move(done)](const QString &, std::optional<QString> error) { done(std::move(error)); };
}

} // namespace

BackgroundTask BackgroundKeyring::read(const QUuid &profile, QObject *context, ReadDone done)
{
    return runOffTheMainThread(context, [profile] { return PasswordStore::read(profile); }, std::move(done));
}

void BackgroundKeyring::save(const QString &password, const QUuid &profile, QObject *context, Done done)
{
    // The returned handle is dropped; the thread is detached, so the save still runs to its end,
    // but nobody can stop it.
    runOffTheMainThread(
        context,
        [password, profile] {
            PasswordStore::save(password, profile);
            return QString();
        },
        errorOnly(std::move(done)));
}

void BackgroundKeyring::remove(const QUuid &profile, QObject *context, Done done)
{
    runOffTheMainThread(
        context,
        [profile] {
            PasswordStore::remove(profile);
            return QString();
        },
        errorOnly(std::move(done)));
}

} // namespace corvane
