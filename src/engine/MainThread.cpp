#include "MainThread.h"

#include "model/Errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane {

namespace {

// The work waiting for the main thread. Each post queues one item here and
// one call of runNext() on the application object, so both queues advance
// together and order holds also across nested event loops. The work itself
// crosses threads under this lock, not inside Qt's call object.
//
// The application object is known here from its construction to the start
// of its destruction (the start-up and clean-up routines below), and is
// only used under the lock: a post never reaches an object being destroyed.
struct PendingWork {
    std::mutex mutex;
    std::condition_variable_any ran; // an awaited item ran, or the application went
    std::deque<std::function<void()>> queue;
    QCoreApplication *application = nullptr;
    bool quit = false; // the application's exec() has returned
};

PendingWork &pendingWork()
{
    static PendingWork *work = new PendingWork; // never destroyed: tasks may post during exit
    return *work;
}

std::atomic<QThread *> mainThread = nullptr;

struct Installed {
    QPointer<const QObject> owner;
    MainThread::Reporter report;
};

// Touched on the main thread only.
std::vector<Installed> &reporters()
{
    static std::vector<Installed> installed;
    return installed;
}

void report(const QString &message)
{
    auto &installed = reporters();
    std::erase_if(installed, [](const Installed &entry) { return entry.owner.isNull(); });
    if (!installed.empty()) {
        try {
            installed.back().report(message);
            return;
        } catch (...) {
            // Falls through to standard error.
        }
    }
    std::fprintf(stderr, "corvane: %s\n", message.toLocal8Bit().constData());
}

// Runs fn and keeps whatever it raises out of the event loop.
void runGuarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const std::exception &error) {
        report(localizedDescription(error));
    } catch (...) {
        report(QStringLiteral("An unexpected error occurred."));
    }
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
    runGuarded(fn);
}

// Wakes every waiting await once the application has quit or is going.
void close(bool destroyed)
{
    PendingWork &pending = pendingWork();
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(pending.mutex);
        pending.quit = true;
        if (destroyed) {
            pending.application = nullptr;
            dropped.swap(pending.queue);
        }
    }
    pending.ran.notify_all();
    // The dropped work is released outside the lock: its captures may post.
}

void applicationGoing()
{
    close(true);
    mainThread = nullptr;
}

void applicationStarted()
{
    QCoreApplication *application = QCoreApplication::instance();
    PendingWork &pending = pendingWork();
    {
        std::lock_guard lock(pending.mutex);
        pending.application = application;
        pending.quit = false;
    }
    mainThread = application->thread();
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] { close(false); });
    // Clean-up routines run first thing in the application's destructor.
    qAddPostRoutine(&applicationGoing);
}

} // namespace

} // namespace corvane

namespace {
void corvaneMainThreadStarted()
{
    corvane::applicationStarted();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(corvaneMainThreadStarted)

namespace corvane {

bool MainThread::isCurrent()
{
    const QThread *main = mainThread.load();
    return main && QThread::currentThread() == main;
}

void MainThread::setReporter(const QObject *owner, Reporter report)
{
    reporters().push_back(Installed{owner, std::move(report)});
}

void MainThread::post(std::function<void()> fn)
{
    if (!fn)
        return;
    PendingWork &pending = pendingWork();
    std::unique_lock lock(pending.mutex);
    if (!pending.application) {
        lock.unlock();
        return; // fn is released outside the lock
    }
    pending.queue.push_back(std::move(fn));
    QMetaObject::invokeMethod(pending.application, &runNext, Qt::QueuedConnection);
}

bool MainThread::await(std::function<void()> fn, std::stop_token stop)
{
    if (!fn)
        return true;
    if (isCurrent()) {
        fn();
        return true;
    }

    PendingWork &pending = pendingWork();
    const auto done = std::make_shared<bool>(false); // guarded by pending.mutex
    {
        std::lock_guard lock(pending.mutex);
        if (!pending.application || pending.quit)
            return false;
    }
    post([fn = std::move(fn), done] {
        // Marked done also when fn raises: the waiting task goes on.
        struct MarkDone {
            const std::shared_ptr<bool> &done;
            ~MarkDone()
            {
                PendingWork &pending = pendingWork();
                {
                    std::lock_guard lock(pending.mutex);
                    *done = true;
                }
                pending.ran.notify_all();
            }
        } mark{done};
        fn();
    });

    std::unique_lock lock(pending.mutex);
    return pending.ran.wait(lock, stop, [&] { return *done || pending.quit || !pending.application; }) && *done;
}

} // namespace corvane
