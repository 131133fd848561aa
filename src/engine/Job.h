#pragma once

#include "engine/BackgroundTask.h"
#include "transport/TransferControl.h"

#include <QUuid>

#include <memory>

namespace corvane {

// The one piece of background work of a running profile: its server check,
// its watch worker or the download of reviewed files. Follow-up tasks of one
// start keep the generation and the control and replace only the task.
//
// The task may have ended already (a review that waits for the user, a
// failed review download): the profile still counts as running.
struct Job {
    QUuid generation;
    BackgroundTask task;
    std::shared_ptr<TransferControl> control;

    // Stops the task and whatever curl run it has under way.
    void stop() const
    {
        task.stop();
        control->cancel();
    }
};

} // namespace corvane
