/*
 * Runs the built-in checks inside a temporary folder and reports them as lines of text and an exit
 * status. Both entry points hand a body to inTemporaryRoot(), and that body calls expect() for
 * each check. A false or throwing condition ends the process at once, so code after an expect()
 * may rely on what it established.
 */
#include "checks/Checks.h"

#include "checks/CheckFiles.h"
#include "checks/SelfTest.h"
#include "model/Errors.h"
#include "model/FileAccess.h"

#include <QByteArray>
#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace corvane {

namespace {

// Standard output stays buffered; standard error is unbuffered, so its
// lines are out at once.
void writeLine(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Ends the process without running static destructors under threads that
// a run may have left behind; buffered output is flushed first.
[[noreturn]] void exitProcess(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

[[noreturn]] void fail(const QString &line)
{
    writeLine(stderr, line);
    exitProcess(1);
}

// Rethrows the stored error to learn its type, so it works on anything a catch-all handler caught.
QString description(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return debugDescription(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

void Checks::expect(const std::function<bool()> &condition, const QString &name)
{
    bool holds = false;
    try {
        holds = condition();
    } catch (...) {
        fail(QStringLiteral("FAIL %1: %2").arg(name, description(std::current_exception())));
    }
    if (!holds)
        fail(QStringLiteral("FAIL ") + name);
    // Reached only when the condition held, since fail() does not return.
    ++passed;
    writeLine(stdout, QStringLiteral("PASS ") + name);
}

void Checks::inTemporaryRoot(const QString &rootPrefix, const QString &summary, const QString &failurePrefix,
                             const std::function<void(const QString &root)> &body)
{
    QString root;
    try {
        root = resolvedTemporaryFolder() + QLatin1Char('/') + rootPrefix + uuidText(QUuid::createUuid());
        checks::createFolders(root);
    } catch (...) {
        fail(failurePrefix + description(std::current_exception()));
    }

    try {
        body(root);
    } catch (...) {
        // The text is taken and the root removed before fail(), because nothing after that call
        // runs.
        const QString text = description(std::current_exception());
        checks::removeTree(root);
        fail(failurePrefix + text);
    }
    // The count is the process's total, so a second run in the same process would include the
    // checks of the first.
    writeLine(stdout, QString::number(passed) + summary);
    checks::removeTree(root);
}

void Checks::run()
{
    inTemporaryRoot(QStringLiteral("corvane-check-"), QStringLiteral(" checks passed."),
                    QStringLiteral("Checks failed: "), &selftest::run);
}

// Port 1024 wraps to the largest 64-bit value and is refused; 1025 gives 0 and 65535 gives 64510,
// both accepted; 65536 gives 64511 and is refused.
void Checks::integration(int64_t port)
{
    // Only 1025...65535: unsigned wrap-around makes every smaller port,
    // zero and the negative ones large.
    if (uint64_t(port) - 1025u > 64510u)
        fail(QStringLiteral("Use the fixture's loopback port."));

    inTemporaryRoot(QStringLiteral("corvane-integration-"), QStringLiteral(" integration checks passed."),
                    QStringLiteral("Integration failed: "),
                    [port](const QString &root) { integrationChecks(root, port); });
}

} // namespace corvane
