#pragma once

#include "engine/WorkerEvent.h"
#include "model/Fingerprint.h"
#include "model/Profile.h"
#include "transport/TransferControl.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace corvane {

// The length of one second of a watch worker's waits: the 2 seconds
// between passes and the 5 to 60 seconds before a retry. Tests shorten it;
// the worker's texts keep counting in these seconds.
struct WorkerPacing {
    std::chrono::milliseconds second{1000};
};

// The watch worker of one profile: performs the initial download when the
// profile still owes it, then scans the local folder every 2 seconds and
// uploads the files that changed and have stopped changing, one at a time.
// It never deletes anything on the server.
//
// A worker holds only the values it was made with; everything a run learns
// goes out as WorkerEvent values through `event`, which is called on the
// main thread only. A run ends only when it is stopped (its stop token or
// its TransferControl), or at once after reporting that the profile owes a
// download without a usable selection.
class SyncWorker {
public:
    using EventHandler = std::function<void(const WorkerEvent &)>;

    using Pacing = WorkerPacing;

    SyncWorker(Profile profile, QString password, std::shared_ptr<TransferControl> control,
               Baseline initialBaseline, EventHandler event, Pacing pacing = {});

    // Runs on the calling background thread until stopped; never on the main
    // thread. Raises nothing. After a stop it sends no event it had not yet
    // begun to send.
    void run(std::stop_token stop) const;

    const Profile &profile() const { return m_profile; }
    const std::shared_ptr<TransferControl> &control() const { return m_control; }
    const Baseline &initialBaseline() const { return m_initialBaseline; }

private:
    Profile m_profile;
    QString m_password;
    std::shared_ptr<TransferControl> m_control;
    Baseline m_initialBaseline;
    EventHandler m_event;
    Pacing m_pacing;
};

} // namespace corvane
