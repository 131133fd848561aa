/*
 * Polls a condition between short runs of the event loop, so that timers and queued signals are
 * still delivered meanwhile.
 */
#include "EventWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace corvane::test {

bool waitFor(double seconds, const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(qint64(seconds * 1000));
    // Tested before the deadline, so even zero seconds gives the condition one try.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop slice;
        QTimer::singleShot(30, &slice, &QEventLoop::quit);
        slice.exec();
    }
    return true;
}

} // namespace corvane::test
