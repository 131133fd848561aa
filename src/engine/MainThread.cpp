#include "MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace corvane {

namespace {

// The work waiting for the main thread. Each post queues one item here and
// one call of runNext() on the application object, so both queues advance
// together and order holds also across nested event loops. The work itself
// crosses threads under this lock, not inside Qt's call object.
struct PendingWork {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
};

PendingWork &pendingWork()
{
    static PendingWork *work = new PendingWork; // never destroyed: tasks may post during exit
    return *work;
}

void runNext()
{
    PendingWork &pending = pendingWork();
    std::function<void()> fn;
    {
        std::lock_guard lock(pending.mutex);
        if (pending.queue.empty())
            return;
        fn = std::move(pending.queue.front());
        pending.queue.pop_front();
    }
    fn();
}

struct Completion {
    std::mutex mutex;
    std::condition_variable_any ran;
    bool done = false;
};

} // namespace

bool MainThread::isCurrent()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void MainThread::post(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !fn)
        return;
    PendingWork &pending = pendingWork();
    {
        std::lock_guard lock(pending.mutex);
        pending.queue.push_back(std::move(fn));
    }
    QMetaObject::invokeMethod(app, &runNext, Qt::QueuedConnection);
}

bool MainThread::await(std::function<void()> fn, std::stop_token stop)
{
    if (!fn)
        return true;
    if (isCurrent()) {
        fn();
        return true;
    }
    if (!QCoreApplication::instance())
        return false;

    auto completion = std::make_shared<Completion>();
    post([fn = std::move(fn), completion] {
        fn();
        {
            std::lock_guard lock(completion->mutex);
            completion->done = true;
        }
        completion->ran.notify_all();
    });

    std::unique_lock lock(completion->mutex);
    return completion->ran.wait(lock, stop, [&] { return completion->done; });
}

} // namespace corvane
