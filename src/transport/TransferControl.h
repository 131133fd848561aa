#pragma once

#include <functional>
#include <mutex>
#include <sys/types.h>

namespace corvane {

// The cancellation handle of one job, one picker listing or one connection
// test: a stopped flag and the running curl process under one lock. The only
// object touched from two threads. A stopped handle stays stopped.
class TransferControl {
public:
    TransferControl() = default;
    TransferControl(const TransferControl &) = delete;
    TransferControl &operator=(const TransferControl &) = delete;

    // Raises CancellationError when the handle has been stopped.
    void check() const;
    bool stopped() const;
    // Marks the handle stopped and sends SIGTERM to the running curl, if any.
    // Callable from any thread.
    void cancel();
    // As cancel(), with SIGKILL: for a run that ignored the first stop.
    void kill();

    // The curl runner's side. launch() calls spawn while holding the lock and
    // remembers the pid it returns, so a cancel() either comes first (and
    // spawn is never called: CancellationError) or finds the child running.
    // An error raised by spawn passes through and nothing is remembered.
    pid_t launch(const std::function<pid_t()> &spawn);
    // Forgets the remembered process. The runner calls it after the child
    // has exited and before reaping it, so a signal never reaches a pid the
    // system may have handed to another process.
    void clear();

private:
    void stop(int signal);

    mutable std::mutex m_mutex;
    bool m_stopped = false;
    pid_t m_pid = 0; // 0: no running process
};

} // namespace corvane
