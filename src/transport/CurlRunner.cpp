// FTPTransport::run: one /usr/bin/curl child per request, its configuration
// on standard input, its output and errors captured in private files.

#include "transport/FTPTransport.h"

#include "model/Errors.h"
#include "model/LineBreaks.h"
#include "transport/CurlVersion.h"
#include "transport/PrivateFolder.h"
#include "transport/TransportText.h"
#include "transport/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace corvane {
namespace {

constexpr const char *kCurl = "/usr/bin/curl";

// A write to a curl that has already exited must fail with EPIPE rather
// than end the application.
void ignoreSigpipe()
{
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Pipe makePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw SystemError::fromErrno(errno, QStringLiteral("pipe"));
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// The arguments of a request: no user configuration file; the
// configuration comes from standard input.
const char *const kRequestArguments[] = {"curl", "--disable", "--config", "-", nullptr};
const char *const kVersionArguments[] = {"curl", "--disable", "--version", nullptr};

// What the child of spawnCurl needs between its start and the exec, all of
// it made before: the child may only make async-signal-safe calls.
struct ChildSetup {
    pid_t parent;
    int streams[3]; // standard input, output and error
    int report;     // where the child writes errno when it cannot start curl
    const char *const *arguments;
};

// Tells the parent why curl could not be started, and ends the child.
[[gnu::no_sanitize_address]] [[noreturn]] void failInChild(int report, int error) noexcept
{
    [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

[[gnu::no_sanitize_address]] [[noreturn]] void startCurlInChild(const ChildSetup &setup) noexcept
{
    int report = setup.report;

    // No handler of this process may run in the child; a signal that arrives
    // before the exec gets the default action once it is unblocked. SIGPIPE
    // (ignored here) and SIGTERM are curl's to obey.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (signal == SIGKILL || signal == SIGSTOP || ::sigaction(signal, nullptr, &current) != 0)
            continue;
        const bool ignored = current.sa_handler == SIG_IGN && signal != SIGPIPE && signal != SIGTERM;
        if (current.sa_handler != SIG_DFL && !ignored) {
            struct sigaction defaults {};
            defaults.sa_handler = SIG_DFL;
            sigemptyset(&defaults.sa_mask);
            ::sigaction(signal, &defaults, nullptr);
        }
    }

    // curl ends with this process: SIGKILL when the thread that forked it
    // ends. The parent may already have gone before the signal was set up.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        failInChild(report, errno);
    if (::getppid() != setup.parent)
        ::_exit(127);

    // Descriptors below 3 move up first, so that no dup2 overwrites the
    // source of another.
    int streams[3] = {setup.streams[0], setup.streams[1], setup.streams[2]};
    for (int *fd : {&streams[0], &streams[1], &streams[2], &report}) {
        if (*fd <= STDERR_FILENO && (*fd = ::fcntl(*fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)) < 0)
            failInChild(report, errno);
    }
    for (int target = STDIN_FILENO; target <= STDERR_FILENO; ++target) {
        if (::dup2(streams[target], target) < 0)
            failInChild(report, errno);
    }
    // Descriptors this process inherited without close-on-exec, or that a
    // library opened without it, stay out of curl as well.
    if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        failInChild(report, errno);

    sigset_t unblocked;
    sigemptyset(&unblocked);
    ::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    // execve copies the arguments and never writes to them.
    ::execve(kCurl, const_cast<char *const *>(setup.arguments), environ);
    failInChild(report, errno);
}

// Starts curl with the given arguments (a null-terminated list), the three
// descriptors as its standard streams and no other descriptor of the
// process: every descriptor of the runner is close-on-exec, so no curl gets
// another run's pipe or files, and anything else above standard error is
// closed in the child. Raises SystemError when curl cannot be started.
//
// curl is started with clone rather than spawned so that it can be tied to
// the life of this process: the kernel kills it when the thread that
// started it ends, and so when the process ends in any way, kill -9
// included. That thread is the one that runs the request, which waits for
// its curl on every way out (CurlChild), so while the process lives the
// signal never comes early.
//
// The child borrows this process's memory, on a stack of its own, until it
// has executed curl or given up, and the starting thread waits until then:
// unlike a fork, no page table is copied and no page of the process is made
// copy-on-write, which would make every thread pay for the process's size
// at each start (the windows take a few dozen megabytes).
constexpr std::size_t kChildStackSize = 64 * 1024;

// The child runs on a stack that the address sanitizer of a test build does
// not know, so the code it runs is left uninstrumented; it touches nothing
// of the process's heap.
[[gnu::no_sanitize_address]] int runCurlChild(void *setup)
{
    startCurlInChild(*static_cast<const ChildSetup *>(setup));
}

pid_t spawnCurl(int input, int output, int error, const char *const *arguments = kRequestArguments)
{
    Pipe report = makePipe();
    ChildSetup setup{::getpid(), {input, output, error}, report.write.get(), arguments};
    const auto stack = std::make_unique_for_overwrite<std::byte[]>(kChildStackSize);

    // Until its handlers are reset, the child must not take a signal.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    // The stack grows down from its end, which new[] aligns for any type.
    const pid_t pid = ::clone(runCurlChild, stack.get() + kChildStackSize, CLONE_VM | CLONE_VFORK | SIGCHLD, &setup);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0)
        throw SystemError::fromErrno(forkError, QString::fromLatin1(kCurl));

    // The report pipe closes at the exec; a number before that is the
    // reason curl could not be started.
    report.write.reset();
    int childError = 0;
    ssize_t got;
    do
        got = ::read(report.read.get(), &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    if (got == sizeof childError) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw SystemError::fromErrno(childError, QString::fromLatin1(kCurl));
    }
    return pid;
}

// A started curl, until it has been reaped. Waiting leaves the child
// unreaped until the handle has forgotten its pid: cancel() can then never
// signal a pid that the system has given to another process.
class CurlChild {
public:
    CurlChild(pid_t pid, TransferControl &control) : m_pid(pid), m_control(control) {}
    CurlChild(const CurlChild &) = delete;
    CurlChild &operator=(const CurlChild &) = delete;
    ~CurlChild()
    {
        if (m_pid > 0) {
            terminate();
            waitForExit();
        }
    }

    // SIGTERM, sent directly (the child is ours and not yet reaped).
    void terminate() const { ::kill(m_pid, SIGTERM); }

    // Waits for the exit, clears the handle, reaps; true for exit status 0.
    bool waitForExit()
    {
        siginfo_t info{};
        while (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        m_control.clear();
        int status = 0;
        pid_t reaped;
        do
            reaped = ::waitpid(m_pid, &status, 0);
        while (reaped < 0 && errno == EINTR);
        m_pid = 0;
        return reaped > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid;
    TransferControl &m_control;
};

// Writes all of data; false when the pipe refuses it (curl has gone).
bool writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, next, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += n;
        left -= n;
    }
    return true;
}

QString line(const QString &option, const std::optional<QString> &value)
{
    if (!value)
        return option;
    return option + QStringLiteral(" = ") + FTPTransport::quote(*value);
}

bool hasOption(const QList<FTPTransport::Option> &options, QLatin1String name)
{
    for (const FTPTransport::Option &option : options) {
        if (option.name == name)
            return true;
    }
    return false;
}

// The version curl reports on the first line of `curl --version`
// ("curl 7.88.1 (x86_64-pc-linux-gnu) ..."); null when it cannot be run or
// says something else.
QVersionNumber readCurlVersion()
{
    try {
        const PrivateFolder folder = PrivateFolder::create();
        const UniqueFd out = folder.createFile(QStringLiteral("out"));
        const UniqueFd err = folder.createFile(QStringLiteral("err"));
        Pipe input = makePipe();
        input.write.reset();
        TransferControl control;
        CurlChild child(control.launch([&] { return spawnCurl(input.read.get(), out.get(), err.get(), kVersionArguments); }),
                        control);
        input.read.reset();
        if (!child.waitForExit())
            return {};
        const QByteArray text = readAll(out.get(), folder.filePath(QStringLiteral("out")));
        const QList<QByteArray> words = text.left(text.indexOf('\n')).split(' ');
        if (words.size() < 2 || words[0] != "curl")
            return {};
        return QVersionNumber::fromString(QString::fromLatin1(words[1]));
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

QVersionNumber curlVersion()
{
    static const QVersionNumber version = readCurlVersion();
    return version;
}

bool capsUploadTls(const QVersionNumber &curl)
{
    return curl.isNull() || curl < QVersionNumber(8, 9);
}

QString FTPTransport::quote(const QString &value)
{
    if (value.contains(QChar(0)))
        throw SyncError::message(QStringLiteral("A setting contains an invalid null character."));
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    escaped.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString FTPTransport::configuration(const QString &path, bool directory, const QList<Option> &options) const
{
    QList<Option> fixed = {
        {QStringLiteral("silent"), std::nullopt},
        {QStringLiteral("show-error"), std::nullopt},
        {QStringLiteral("globoff"), std::nullopt},
        {QStringLiteral("connect-timeout"), QStringLiteral("15")},
        {QStringLiteral("max-time"), QStringLiteral("600")},
        {QStringLiteral("speed-time"), QStringLiteral("30")},
        {QStringLiteral("speed-limit"), QStringLiteral("1")},
        {QStringLiteral("ftp-pasv"), std::nullopt},
        {QStringLiteral("proxy"), QString(QLatin1String(""))},
        {QStringLiteral("proto"), QStringLiteral("=ftp,ftps")},
        {QStringLiteral("user"), m_profile.username + QLatin1Char(':') + m_password},
        {QStringLiteral("url"), url(path, directory)},
        {QStringLiteral("quote"), QStringLiteral("*OPTS UTF8 ON")},
    };
    // An upload or a download into a file may take as long as the line
    // needs; the speed limit still ends one that stalls. Every other
    // request ends after ten minutes.
    const bool upload = hasOption(options, QLatin1String("upload-file"));
    if (upload || hasOption(options, QLatin1String("output")))
        fixed.removeIf([](const Option &option) { return option.name == QLatin1String("max-time"); });
    QString text;
    for (const Option &option : fixed)
        text += line(option.name, option.value) + QLatin1Char('\n');
    if (m_profile.transport != TransferProtocol::ftp) {
        text += QStringLiteral("ssl-reqd\n");
        if (upload && capsUploadTls(curlVersion()))
            text += line(QStringLiteral("tls-max"), QStringLiteral("1.2")) + QLatin1Char('\n');
    }
    for (const Option &option : options)
        text += line(option.name, option.value) + QLatin1Char('\n');
    return text;
}

QByteArray FTPTransport::run(const QString &path, bool directory, const QList<Option> &options) const
{
    m_control->check();
    // Either would end the USER or PASS command early and let the rest of
    // the text reach the server as commands of its own.
    if (hasLineBreakOrNul(m_profile.username))
        throw SyncError::message(QStringLiteral("FTP usernames cannot contain line breaks or null characters."));
    if (hasLineBreakOrNul(m_password))
        throw SyncError::message(QStringLiteral("FTP passwords cannot contain line breaks or null characters."));

    // Clean-up runs in reverse order of these declarations: the child is
    // reaped (and the handle cleared), the files are closed, the folder goes.
    const PrivateFolder folder = PrivateFolder::create();
    const UniqueFd out = folder.createFile(QStringLiteral("out"));
    const UniqueFd err = folder.createFile(QStringLiteral("err"));
    const QByteArray config = configuration(path, directory, options).toUtf8();

    ignoreSigpipe();
    Pipe input = makePipe();
    CurlChild child(m_control->launch([&] { return spawnCurl(input.read.get(), out.get(), err.get()); }),
                    *m_control);
    input.read.reset();
    if (!writeAll(input.write.get(), config))
        child.terminate();
    input.write.reset();

    const bool succeeded = child.waitForExit();
    m_control->check();
    if (succeeded)
        return readAll(out.get(), folder.filePath(QStringLiteral("out")));

    QByteArray errorText;
    try {
        errorText = readAll(err.get(), folder.filePath(QStringLiteral("err")));
    } catch (const SystemError &) {
        // An unreadable error file reads as no text at all.
    }
    throw SyncError::message(curlFailureMessage(errorText, m_password));
}

} // namespace corvane
