#pragma once

#include "engine/BackgroundTask.h"
#include "engine/WorkerEvent.h"
#include "model/Fingerprint.h"
#include "model/Profile.h"
#include "transport/FTPTransport.h"
#include "transport/TransferControl.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

// What every group of the integration run shares: the fixture profile and
// transport, the main-thread waits, the scheduled cancellation, and the
// small local and server reads the checks make. Everything here runs on the
// main thread unless it says otherwise.
namespace corvane::integration {

// --- The fixture ---------------------------------------------------------

// The password of the fixture account, read from the setting
// CORVANE_FIXTURE_PASSWORD; the fixture server is set up with the same text.
// The first call removes the setting (and the fixture script's
// FTP_FIXTURE_PASSWORD) from the environment, so no child process started
// afterwards sees it. Raises SyncError when the setting is missing.
const QString &fixturePassword();

// The profile every group starts from: "Fixture" on 127.0.0.1 at port,
// plain FTP, user "corvane-test", remote folder "/site", the integration
// root as local folder, every other field at its default.
Profile fixtureProfile(const QString &root, int64_t port);

// A transport for profile (the fixture profile or a changed copy of it)
// with the fixture transport's password and a new control of its own.
FTPTransport transportFor(const Profile &profile, const FTPTransport &fixture);

// The fixture transport: the fixture profile, the fixture password and a
// new control that is never cancelled.
FTPTransport fixtureTransport(const Profile &profile);

// --- Waiting on the main thread ------------------------------------------
// Background work reports to the main thread; its reports are delivered
// only while one of these runs the event loop, in slices of 30 ms.

// Returns when condition holds or seconds have passed, whichever comes
// first. The limit is tested before the condition, the condition before
// every slice. Never fails.
void waitUntil(double seconds, const std::function<bool()> &condition);

// Runs the event loop for seconds, whatever happens.
void pause(double seconds);

// Calls control->cancel() on a thread of its own once delay has passed
// (the one place where the checks act from a second thread). Going away
// before then drops the cancellation; it always waits for its thread.
class ScheduledCancellation {
public:
    ScheduledCancellation(std::shared_ptr<TransferControl> control, std::chrono::milliseconds delay);
    ~ScheduledCancellation() = default; // std::jthread stops and joins

    ScheduledCancellation(const ScheduledCancellation &) = delete;
    ScheduledCancellation &operator=(const ScheduledCancellation &) = delete;

private:
    std::jthread m_thread;
};

// --- Check workers -------------------------------------------------------
// Watch workers that a group runs directly, without an application model.

// What a check worker's events have told the check so far. Created before
// the first worker of a group and shared by its later ones, so uploads
// count on across a stop and a resume.
struct EventRecord {
    Baseline baseline; // a scan taken before the group's own edits, then as the events change it
    int64_t uploads = 0;
    QStringList errorTexts;

    // The check workers' event closure: `uploaded` sets the baseline entry
    // and counts, `baseline` replaces the whole baseline, an error line is
    // kept; every other event is ignored.
    void apply(const WorkerEvent &event);
};

// A SyncWorker on a detached task of its own, with its own control.
class CheckWorker {
public:
    // Starts a worker for profile with password, a new TransferControl,
    // record's baseline as it is now and an event closure that applies every
    // event to record. The record is held by the closure: events of a
    // stopped worker that arrive later still find it.
    CheckWorker(const Profile &profile, const QString &password, std::shared_ptr<EventRecord> record);
    // Stops the worker unless the check did.
    ~CheckWorker();

    CheckWorker(const CheckWorker &) = delete;
    CheckWorker &operator=(const CheckWorker &) = delete;

    // Stops the task, then cancels the control. Does not wait for the task:
    // its last events arrive while the next wait or pause runs.
    void stop();

    const std::shared_ptr<TransferControl> &control() const { return m_control; }

private:
    std::shared_ptr<TransferControl> m_control;
    BackgroundTask m_task;
};

// --- Outcomes, local files and server reads ------------------------------

// True when operation raises: for checks whose expected outcome is an error.
template <typename Operation>
bool throws(Operation &&operation)
{
    try {
        operation();
    } catch (const std::exception &) {
        return true;
    }
    return false;
}

// A report callback that does nothing.
void ignoreReport(const QString &line);

// Writes line on standard output, on the stream of the "PASS" lines.
void printLine(const QString &line);

// Sets the modification time of the item at path (seconds since 1970).
// Raises SystemError.
void setModificationDate(const QString &path, double secondsSince1970);

// Whether anything, also a dangling symbolic link, stands at path.
bool itemExists(const QString &path);

// The names directly inside the folder, hidden ones included. Raises
// SystemError when the folder cannot be read.
QStringList folderEntries(const QString &path);

// The paths of every item at any depth below folder, hidden ones included,
// without following symbolic links; none when folder cannot be read.
QStringList itemsBelow(const QString &folder);

// Whether the local file reads exactly text as UTF-8. A failed read raises.
bool localFileReads(const QString &path, const QString &text);

// Whether the server file at path (relative to the remote folder) holds
// exactly text as UTF-8. A failed transfer raises.
bool serverFileHolds(const FTPTransport &ftp, const QString &path, const QString &text);

} // namespace corvane::integration
