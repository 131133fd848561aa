/*
 * Runs a function in a forked child and hands back what it wrote and how it ended. The child
 * points its standard output and error at the write ends of two pipes, runs the function and
 * exits; the parent closes its own write ends, reads both pipes to end of file and only then reaps
 * the child. That order matters, because a child blocks on a full pipe until somebody reads it.
 */
#include "ForkedRun.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Owns both descriptors. A closed end becomes -1, so closing early by hand and again in the
// destructor closes nothing twice.
class Pipe {
public:
    Pipe()
    {
        // The copies made by dup2 do not inherit O_CLOEXEC, so a program started by the body keeps
        // its standard streams but not these ends.
        if (::pipe2(m_fds.data(), O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeRead() { close(0); }
    void closeWrite() { close(1); }

private:
    void close(int i)
    {
        if (m_fds[i] >= 0)
            ::close(m_fds[i]);
        m_fds[i] = -1;
    }
    std::array<int, 2> m_fds{-1, -1};
};

// Reads both pipes to their ends, whichever the child fills first.
void drain(Pipe &outPipe, Pipe &errPipe, QByteArray &out, QByteArray &err)
{
    std::array<pollfd, 2> fds{pollfd{outPipe.readEnd(), POLLIN, 0}, pollfd{errPipe.readEnd(), POLLIN, 0}};
    std::array<QByteArray *, 2> sinks{&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            // A hang-up sets revents even without POLLIN, and the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                // poll skips negative descriptors, so the finished stream drops out while Pipe
                // still owns the real descriptor.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

ForkedRun runForked(const QString &temporaryFolder, const std::function<void()> &body)
{
    Pipe outPipe;
    Pipe errPipe;
    std::fflush(nullptr); // nothing buffered in the parent may be written twice

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(outPipe.writeEnd(), STDOUT_FILENO);
        ::dup2(errPipe.writeEnd(), STDERR_FILENO);
        ::setenv("TMPDIR", QFile::encodeName(temporaryFolder).constData(), 1);
        int status = 0;
        try {
            body();
        } catch (...) {
            status = 99; // an escaped exception must not unwind into the test runner
        }
        std::fflush(nullptr);
        // _Exit skips the exit handlers and static destructors inherited from the parent, and need
        // not flush, hence the flush before it.
        std::_Exit(status);
    }

    // While the parent holds a write end, read never reports end of file and drain would wait
    // forever.
    outPipe.closeWrite();
    errPipe.closeWrite();
    ForkedRun result;
    drain(outPipe, errPipe, result.out, result.err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    }
    // A child killed by a signal has no exit status and gives -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
