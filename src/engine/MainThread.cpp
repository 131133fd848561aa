#include "MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace corvane {

namespace {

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
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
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
