#include "transport/TransferControl.h"

#include "model/Errors.h"

#include <csignal>
#include <sys/wait.h>

namespace corvane {
namespace {

// True while the child has not exited. Leaves it unreaped either way.
bool stillRunning(pid_t pid)
{
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

} // namespace

void TransferControl::check() const
{
    if (stopped())
        throw CancellationError();
}

bool TransferControl::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void TransferControl::cancel()
{
    stop(SIGTERM);
}

void TransferControl::kill()
{
    stop(SIGKILL);
}

void TransferControl::stop(int signal)
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    // The pid is cleared before the child is reaped, so while it is set it
    // names our child (running, or exited and not yet reaped).
    if (m_pid > 0 && stillRunning(m_pid))
        ::kill(m_pid, signal);
}

pid_t TransferControl::launch(const std::function<pid_t()> &spawn)
{
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        throw CancellationError();
    m_pid = spawn();
    return m_pid;
}

void TransferControl::clear()
{
    std::lock_guard lock(m_mutex);
    m_pid = 0;
}

} // namespace corvane
