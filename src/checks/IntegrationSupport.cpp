/*
 * Gives the check groups their fixture profile and transports, waits that keep the main event loop
 * turning, a wrapper for watch workers, and small probes of local and server files. A CheckWorker
 * starts from the baseline in an EventRecord and feeds its events back into that record, while the
 * check polls the record through waitUntil. Because the record outlives a single worker, a later
 * worker resumes where the earlier one stopped.
 */
#include "checks/IntegrationSupport.h"

#include "checks/CheckFiles.h"
#include "engine/SyncWorker.h"
#include "model/Errors.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <system_error>


namespace corvane::integration {

namespace {

using Clock = std::chrono::steady_clock;

// The cast is needed because a fractional number of seconds does not convert implicitly to the
// clock's whole ticks. The steady clock keeps a wait unaffected by changes to the system time.
Clock::time_point deadlineAfter(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// One slice of the main event loop: everything posted to the main thread so
// far is delivered, and the loop sleeps while nothing is.
void runEventLoopSlice()
{
    // The timer can only fire inside exec(), so the quit cannot come too early and be lost.
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
}

std::optional<QString> decodedUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    // Invalid bytes would otherwise turn into replacement characters. An empty optional never
    // equals a QString, so serverFileHolds answers false for such a file.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

const QString &fixturePassword()
{
    // The password is a setting of the machine that runs the fixture, not
    // part of the program: tests/fixture/with_fixture.sh sets it from the
    // fixture's account file.
    // Read once and then removed from the environment, with the fixture
    // script's own copy of it, so that no curl of the run inherits it.
    static const QString password = [] {
        const QString text = qEnvironmentVariable("CORVANE_FIXTURE_PASSWORD");
        qunsetenv("CORVANE_FIXTURE_PASSWORD");
        qunsetenv("FTP_FIXTURE_PASSWORD");
        return text;
    }();
    // The test stands outside the initializer, so every call raises while the password is empty,
    // not just the first. Setting the variable later in the run has no effect.
    if (password.isEmpty())
        throw SyncError::message(QStringLiteral("Set CORVANE_FIXTURE_PASSWORD to the fixture account's password."));
    return password;
}

Profile fixtureProfile(const QString &root, int64_t port)
{
    Profile profile;
    profile.name = QStringLiteral("Fixture");
    profile.host = QStringLiteral("127.0.0.1");
    profile.port = port;
    profile.transport = TransferProtocol::ftp;
    profile.username = QStringLiteral("corvane-test");
    profile.localFolder = root;
    profile.remoteFolder = QStringLiteral("/site");
    return profile;
}

FTPTransport fixtureTransport(const Profile &profile)
{
    return FTPTransport(profile, fixturePassword(), std::make_shared<TransferControl>());
}

FTPTransport transportFor(const Profile &profile, const FTPTransport &fixture)
{
    return FTPTransport(profile, fixture.password(), std::make_shared<TransferControl>());
}

void waitUntil(double seconds, const std::function<bool()> &condition)
{
    // The caller is not told whether the condition held and has to test it again afterwards. A
    // condition that becomes true during a slice is noticed when that slice ends, about 30 ms
    // later at most.
    const Clock::time_point deadline = deadlineAfter(seconds);
    while (Clock::now() < deadline && !condition())
        runEventLoopSlice();
}

void pause(double seconds)
{
    const Clock::time_point deadline = deadlineAfter(seconds);
    while (Clock::now() < deadline)
        runEventLoopSlice();
}

ScheduledCancellation::ScheduledCancellation(std::shared_ptr<TransferControl> control,
                                             std::chrono::milliseconds delay)
    : m_thread([control = std::move(control), delay](std::stop_token stop) {
          // The mutex guards no data; the condition variable merely requires a lock. As the
          // predicate is always false, only the delay or a stop request ends the wait, not a
          // spurious wakeup.
          std::mutex mutex;
          std::condition_variable_any wake;
          std::unique_lock lock(mutex);
          // Returns early only when the owner goes away first.
          wake.wait_for(lock, stop, delay, [] { return false; });
          // The wait returns false in both cases, so the token has to tell them apart. With a
          // delay of 500 ms and an owner destroyed after 200 ms, the stop is already requested and
          // nothing is cancelled.
          if (!stop.stop_requested())
              control->cancel();
      })
{
}

void EventRecord::apply(const WorkerEvent &event)
{
    if (const auto *uploaded = event.as<WorkerEvent::Uploaded>()) {
        // Keeping the entry current matters for a resume: the next CheckWorker starts from this
        // baseline, and an old fingerprint would make an uploaded file look changed again.
        baseline[RelativePath(uploaded->path)] = uploaded->fingerprint;
        ++uploads;
    } else if (const auto *changed = event.as<WorkerEvent::BaselineChanged>()) {
        baseline = changed->baseline;
    } else if (const auto *line = event.as<WorkerEvent::ActivityLine>(); line && line->error) {
        errorTexts.append(line->text);
    }
}

CheckWorker::CheckWorker(const Profile &profile, const QString &password, std::shared_ptr<EventRecord> record)
    : m_control(std::make_shared<TransferControl>())
{
    // Copied in a statement of its own because record is moved into the closure below. Arguments
    // of one call have no fixed order, so reading the baseline there could use a pointer already
    // emptied.
    const Baseline start = record->baseline;
    const SyncWorker worker(profile, password, m_control, start,
                            [record = std::move(record)](const WorkerEvent &event) { record->apply(event); });
    // The task's closure holds its own copy of the worker, so the local one may go out of scope
    // while the task runs.
    m_task = BackgroundTask::start([worker](std::stop_token stop) { worker.run(stop); });
}

CheckWorker::~CheckWorker()
{
    stop();
}

void CheckWorker::stop()
{
    // Runs a second time from the destructor when the check has already stopped the worker, so
    // both calls must bear repeating.
    m_task.stop();
    m_control->cancel();
}

void ignoreReport(const QString &)
{
}

void printLine(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void setModificationDate(const QString &path, double secondsSince1970)
{
    // Rounding down rather than towards zero keeps the nanoseconds from being negative: 1.5 gives
    // 1 s and 500,000,000 ns, and -0.25 gives -1 s and 750,000,000 ns. UTIME_OMIT leaves the
    // access time as it is.
    const double whole = std::floor(secondsSince1970);
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {time_t(whole), long(std::lround((secondsSince1970 - whole) * 1e9))},
    };
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot set the modification date of \"%1\"").arg(path));
}

bool itemExists(const QString &path)
{
    struct stat status {};
    // Any failure of lstat counts as absence, including a parent folder that may not be searched.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QStringList folderEntries(const QString &path)
{
    std::error_code error;
    // With an error code the iterator does not throw but becomes the end iterator on failure. The
    // test after the loop is therefore what separates a failed listing from a finished one.
    std::filesystem::directory_iterator item(QFile::encodeName(path).toStdString(), error);
    QStringList names;
    for (; !error && item != std::filesystem::directory_iterator(); item.increment(error))
        names.append(QFile::decodeName(item->path().filename().c_str()));
    if (error)
        throw SystemError::fromErrno(error.value(), QStringLiteral("Cannot list the folder \"%1\"").arg(path));
    return names;
}

QStringList itemsBelow(const QString &folder)
{
    QStringList paths;
    QDirIterator item(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (item.hasNext())
        paths.append(item.next());
    return paths;
}

bool localFileReads(const QString &path, const QString &text)
{
    return checks::readUtf8Text(path) == text;
}

bool serverFileHolds(const FTPTransport &ftp, const QString &path, const QString &text)
{
    return decodedUtf8(ftp.run(path)) == text;
}

} // namespace corvane::integration
