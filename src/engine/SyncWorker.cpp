#include "engine/SyncWorker.h"

#include "engine/BackgroundTask.h"
#include "engine/MainThread.h"
#include "engine/StatusTexts.h"
#include "model/Errors.h"
#include "model/Scan.h"
#include "transport/FTPTransport.h"
#include "transport/LocalFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace corvane {

namespace {

constexpr uint64_t kPassInterval = 2; // seconds
constexpr uint64_t kFirstRetryDelay = 5;
constexpr uint64_t kLongestRetryDelay = 60;

const QString kWatchingTitle = QStringLiteral("Watching");
const QString kWatchingDetail = QStringLiteral("Local changes upload automatically. Checking every 2 seconds.");
const QString kQueuedTitle = QStringLiteral("Changes queued");
const QString kQueuedDetail = QStringLiteral("Waiting for files to finish saving…");

// 5, 10, 20, 40, 60, 60, … seconds between failed attempts.
class RetryDelay {
public:
    uint64_t seconds() const { return m_seconds; }
    void grow() { m_seconds = std::min(m_seconds * 2, kLongestRetryDelay); }
    void reset() { m_seconds = kFirstRetryDelay; }

private:
    uint64_t m_seconds = kFirstRetryDelay;
};

// Calls visit(entry, match) for each entry of `of`, with the fingerprint
// of the same path in `in`, or nullptr. Both maps iterate in the same order,
// so one walk over both finds every match: an idle pass of a large folder
// costs one comparison per file rather than one lookup.
template <typename Visit>
void forEachWithMatch(const Baseline &of, const Baseline &in, Visit visit)
{
    auto other = in.cbegin();
    for (const auto &entry : of) {
        const Fingerprint *match = nullptr;
        for (; other != in.cend(); ++other) {
            const auto order = other->first <=> entry.first;
            if (order < 0)
                continue;
            if (order == 0)
                match = &other->second;
            break;
        }
        visit(entry, match);
    }
}

// One run of a worker: the transport, the working baseline and the previous
// scan, touched by the run's thread alone.
//
// A stop anywhere ends the run through CancellationError: raised by the
// transfer handle, by a curl run it terminated, or by the run's own tests of
// its stop token before each event and after each wait. Nothing is sent once
// the stop is seen.
class WatchRun {
public:
    WatchRun(const Profile &profile, const QString &password, std::shared_ptr<TransferControl> control,
             const Baseline &initialBaseline, std::shared_ptr<const SyncWorker::EventHandler> event,
             std::stop_token stop, SyncWorker::Pacing pacing)
        : m_profile(profile), m_control(control), m_transport(profile, password, std::move(control)),
          m_baseline(initialBaseline), m_event(std::move(event)), m_stop(std::move(stop)), m_pacing(pacing)
    {
    }

    void run()
    {
        // What a download or replacement of a process that ended without
        // cleaning up left in the local folder goes before anything else.
        localfiles::removeAbandonedPartFiles(m_profile.localFolder);
        try {
            if (m_profile.needsDownload && !download())
                return;
            watch();
        } catch (const CancellationError &) {
            // Stopped: the run ends quietly.
        }
    }

private:
    bool stopped() const { return m_stop.stop_requested() || m_control->stopped(); }

    void throwIfStopped() const
    {
        if (stopped())
            throw CancellationError();
    }

    // Hands the event to the main thread and waits until the receiver has
    // dealt with it. A stop while waiting ends the run; the event itself is
    // still delivered, the receiver tells a stopped job's events apart.
    void send(WorkerEvent event) const
    {
        throwIfStopped();
        const bool delivered = MainThread::await(
            [handler = m_event, event = std::move(event)] { (*handler)(event); }, m_stop);
        if (!delivered)
            throw CancellationError();
        throwIfStopped();
    }

    // Queues the event for the main thread without waiting (the download's
    // own reports, which arise inside the synchronous transfer).
    void post(WorkerEvent event) const
    {
        if (stopped())
            return;
        MainThread::post([handler = m_event, event = std::move(event)] { (*handler)(event); });
    }

    // Waits for the given number of the worker's seconds.
    void pause(uint64_t seconds) const
    {
        if (!sleepFor(m_stop, m_pacing.second * seconds))
            throw CancellationError();
    }

    // The error line and retry status after a failed step, then the wait.
    void retryAfter(const std::exception &error, const QString &title, RetryDelay &delay) const
    {
        const QString text = localizedDescription(error);
        send(WorkerEvent::activity(text, true));
        send(WorkerEvent::status(title,
                                 text + QStringLiteral(" Retrying in ") + QString::number(delay.seconds())
                                     + QStringLiteral(" seconds."),
                                 0, true));
        pause(delay.seconds());
        delay.grow();
    }

    // The initial download, retried until it succeeds. False when the
    // profile has no usable download selection: the run then ends.
    bool download()
    {
        try {
            m_profile.validateDownloadSelection();
        } catch (const std::exception &error) {
            send(WorkerEvent::status(QStringLiteral("Needs download selection"), localizedDescription(error), 0));
            return false;
        }

        const FTPTransport::Report report = [this](const QString &line) {
            post(WorkerEvent::activity(line, false));
        };
        // What an attempt installs joins the baseline when the attempt ends,
        // in one step rather than one insertion per file.
        std::vector<Baseline::value_type> downloaded;
        const FTPTransport::Installed installed = [&](const QString &path, const Fingerprint &fingerprint) {
            downloaded.emplace_back(RelativePath(path), fingerprint);
            post(WorkerEvent::downloaded(path, fingerprint));
        };
        const auto addDownloaded = [&] {
            m_baseline.insertOrAssign(std::move(downloaded));
            downloaded.clear();
        };

        RetryDelay delay;
        while (!m_stop.stop_requested()) {
            try {
                m_control->check();
                send(WorkerEvent::status(statusTitles::downloading,
                                         QStringLiteral("Copying server files into your local folder…"), 0));
                m_transport.downloadTree(QString(), 0, report, installed);
                addDownloaded();
                m_control->check();
            } catch (const CancellationError &) {
                throw;
            } catch (const std::exception &error) {
                addDownloaded();
                retryAfter(error, QStringLiteral("Retrying download"), delay);
                continue;
            }
            send(WorkerEvent::baseline(m_baseline));
            send(WorkerEvent::downloadFinished());
            send(WorkerEvent::activity(QStringLiteral("Initial download complete. Watching for local changes."),
                                       false));
            return true;
        }
        throw CancellationError();
    }

    void watch()
    {
        RetryDelay delay;
        while (!m_stop.stop_requested()) {
            try {
                pass();
            } catch (const CancellationError &) {
                throw;
            } catch (const std::exception &error) {
                retryAfter(error, QStringLiteral("Waiting to retry"), delay);
                continue;
            }
            pause(kPassInterval);
            delay.reset();
        }
    }

    // One scan of the local folder with the uploads of the files that have
    // stopped changing. Raises on the first failing check, scan or upload.
    void pass()
    {
        m_control->check();
        std::vector<Baseline::value_type> changed;
        std::vector<Baseline::value_type> ready;
        std::vector<RelativePath> vanished;
        {
            // The scan is let go before the uploads: only what differs from
            // the baseline is kept.
            const Baseline current = scan(m_profile, m_baseline);
            throwIfStopped();
            // The maps iterate in code-point order of the NFC path, the upload order.
            forEachWithMatch(current, m_baseline, [&](const Baseline::value_type &file, const Fingerprint *known) {
                if (!known || *known != file.second)
                    changed.push_back(file);
            });
            forEachWithMatch(m_baseline, current, [&](const Baseline::value_type &entry, const Fingerprint *present) {
                if (!present)
                    vanished.push_back(entry.first);
            });
        }
        // A changed file is ready once two scans in a row found it the same.
        for (const auto &file : changed) {
            const auto seen = m_previousChanges.find(file.first);
            if (seen != m_previousChanges.end() && seen->second == file.second)
                ready.push_back(file);
        }

        const auto pending = static_cast<qint64>(changed.size());
        if (changed.empty())
            send(WorkerEvent::status(kWatchingTitle, kWatchingDetail, 0));
        else
            send(WorkerEvent::status(kQueuedTitle, kQueuedDetail, pending));

        m_previousChanges = Baseline::fromEntries(std::move(changed));

        for (const auto &file : ready)
            upload(file.first, file.second, pending);

        dropVanished(vanished);
    }

    void upload(const RelativePath &file, const Fingerprint &fingerprint, qint64 pending)
    {
        const QString &path = file.text();
        m_control->check();
        send(WorkerEvent::status(statusTitles::uploading, path, pending));
        m_transport.upload(path, fingerprint);
        m_baseline[file] = fingerprint;
        send(WorkerEvent::uploaded(path, fingerprint));

        RemoteDate date = 0;
        try {
            date = m_transport.modificationDate(path);
        } catch (const std::exception &) {
            // The upload stands; without a readable date there is nothing to record.
            return;
        }
        send(WorkerEvent::remoteDate(path, date));
    }

    // Baseline entries of files the last scan no longer found; the server
    // copies stay where they are. (The uploads since the scan only added
    // files it found.)
    void dropVanished(const std::vector<RelativePath> &vanished)
    {
        if (vanished.empty())
            return;
        // Both lists are in path order: one walk removes them all.
        auto next = vanished.cbegin();
        m_baseline.erase_if([&](const Baseline::value_type &entry) {
            if (next == vanished.cend() || !(*next == entry.first))
                return false;
            ++next;
            return true;
        });
        send(WorkerEvent::baseline(m_baseline));
    }

    const Profile &m_profile;
    std::shared_ptr<TransferControl> m_control;
    FTPTransport m_transport;
    Baseline m_baseline;
    // The files of the previous scan that differed from the baseline.
    Baseline m_previousChanges;
    std::shared_ptr<const SyncWorker::EventHandler> m_event;
    std::stop_token m_stop;
    SyncWorker::Pacing m_pacing;
};

} // namespace

SyncWorker::SyncWorker(Profile profile, QString password, std::shared_ptr<TransferControl> control,
                       Baseline initialBaseline, EventHandler event, Pacing pacing)
    : m_profile(std::move(profile)), m_password(std::move(password)),
      m_control(control ? std::move(control) : std::make_shared<TransferControl>()),
      m_initialBaseline(std::move(initialBaseline)), m_event(std::move(event)), m_pacing(pacing)
{
}

void SyncWorker::run(std::stop_token stop) const
{
    // A stopped task also stops the transfer that may be under way, so a
    // running curl ends at once rather than when it is done.
    const std::stop_callback cancelTransfer(stop, [control = m_control] { control->cancel(); });

    auto event = std::make_shared<const EventHandler>(m_event ? m_event : [](const WorkerEvent &) {});
    WatchRun(m_profile, m_password, m_control, m_initialBaseline, std::move(event), stop, m_pacing).run();
}

} // namespace corvane
