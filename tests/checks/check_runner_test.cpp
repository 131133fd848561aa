/*
 * Checks how the check runner prints, counts and ends a process, by running it in forked children
 * and comparing exit status, standard output and standard error. The assertions stand in the
 * parent, since a failure noted in the child's memory would be lost with it. A fresh temporary
 * folder per test serves as the child's TMPDIR, so the parent can look afterwards at what was left
 * there. Bodies that need their root folder known print it, and the parent reads the path back
 * from the captured output.
 */
#include "ForkedRun.h"
#include "TestSupport.h"

#include "checks/Checks.h"
#include "model/Errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <stdexcept>

using namespace corvane;

namespace {

// Hidden and system entries are asked for too, so a leftover dot file or dangling link also counts
// and an empty list means an empty folder.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// GoogleTest builds a new fixture object for each test, so no test sees another's leftovers, and
// the folder goes when the object does.
class CheckRunnerTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    QString tmp() const { return temporary.path(); }
};

TEST_F(CheckRunnerTest, PassingChecksCountAndPrintInOrder)
{
    // The child works on a copy of the parent's memory, so evaluations must be printed to be seen
    // outside. For the same reason passed=2 holds only while nothing in the parent has counted a
    // check before the fork.
    const ForkedRun run = runForked(tmp(), [] {
        int evaluations = 0;
        // The condition has a side effect, so a runner that evaluated it twice would print
        // evaluations=2.
        Checks::expect([&] { return ++evaluations > 0; }, QStringLiteral("first check"));
        Checks::expect([] { return true; }, QStringLiteral("second check"));
        std::printf("passed=%lld evaluations=%d\n", static_cast<long long>(Checks::passed), evaluations);
    });
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "PASS first check\nPASS second check\npassed=2 evaluations=1\n");
    EXPECT_EQ(run.err, "");
}

// One way for a condition to fail. The label names the test case, and line is the whole of
// standard error, line feed included.
struct Failure {
    const char *label;
    std::function<bool()> condition;
    QByteArray line;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without it
// the struct would appear as raw bytes.
void PrintTo(const Failure &failure, std::ostream *os)
{
    *os << failure.label;
}

class FailingCheckTest : public CheckRunnerTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailingCheckTest, EndsTheProcessWithOneLineOnStandardError)
{
    const Failure failure = GetParam();
    const ForkedRun run = runForked(tmp(), [&] {
        Checks::expect([] { return true; }, QStringLiteral("before"));
        Checks::expect(failure.condition, QStringLiteral("the check"));
        // Must not be reached: a runner that went on after the failure would add "PASS after" to
        // standard output.
        Checks::expect([] { return true; }, QStringLiteral("after"));
    });
    EXPECT_EQ(run.exitStatus, 1);
    // The earlier PASS line is buffered, yet still flushed before the exit.
    EXPECT_EQ(run.out, "PASS before\n");
    EXPECT_EQ(run.err, failure.line);
}

// The SyncError text comes out quoted and escaped, so its line feed is printed as a backslash and
// an n and the report stays on one line. The SystemError text comes out bare, in UTF-8: the
// opening guillemet U+00AB is the bytes c2 ab.
INSTANTIATE_TEST_SUITE_P(
    Conditions, FailingCheckTest,
    ::testing::Values(
        Failure{"False", [] { return false; }, "FAIL the check\n"},
        Failure{"SyncError",
                []() -> bool { throw SyncError::message(QStringLiteral("Say \"hi\" \\ twice\nthen stop")); },
                "FAIL the check: message(\"Say \\\"hi\\\" \\\\ twice\\nthen stop\")\n"},
        Failure{"SystemError",
                []() -> bool { throw SystemError(QStringLiteral("Cannot open \u00abx\u00bb: No such file or directory")); },
                "FAIL the check: Cannot open \xc2\xabx\xc2\xbb: No such file or directory\n"},
        Failure{"Cancellation", []() -> bool { throw CancellationError(); }, "FAIL the check: CancellationError()\n"},
        Failure{"StandardException", []() -> bool { throw std::runtime_error("out of range"); },
                "FAIL the check: out of range\n"}),
    [](const ::testing::TestParamInfo<Failure> &info) { return info.param.label; });

// The frame, with a body standing in for a run's checks.
void reportRoot(const QString &root)
{
    std::printf("root=%s\n", QFile::encodeName(root).constData());
}

// The multiline option lets the anchors match at each line, and the dot stops at a line feed:
// "root=/tmp/a\nPASS inside\n" gives "/tmp/a". Without such a line the result is empty.
QString reportedRoot(const QByteArray &out)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^root=(.*)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(QString::fromUtf8(out));
    return match.hasMatch() ? match.captured(1) : QString();
}

TEST_F(CheckRunnerTest, FinishedRunPrintsTheSummaryAndRemovesItsRoot)
{
    // The root lies in the resolved temporary folder, not behind the link.
    const QString real = tmp() + QStringLiteral("/real");
    ASSERT_TRUE(QDir().mkdir(real));
    const QString link = tmp() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(real, link));

    const ForkedRun run = runForked(link, [] {
        Checks::inTemporaryRoot(QStringLiteral("corvane-frame-"), QStringLiteral(" frame checks passed."),
                                QStringLiteral("Frame failed: "), [](const QString &root) {
                                    reportRoot(root);
                                    // A file in the root means that removing it takes more than
                                    // deleting an empty folder.
                                    QFile file(root + QStringLiteral("/inside.txt"));
                                    if (!file.open(QIODevice::WriteOnly))
                                        throw SystemError(QStringLiteral("cannot write"));
                                    Checks::expect([] { return true; }, QStringLiteral("inside"));
                                });
        // Shows that a finished run comes back to its caller; the failing runs end the process
        // instead.
        std::printf("returned\n");
    });

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    const QString root = reportedRoot(run.out);
    // The whole output is compared, so the order counts too: the body's lines, then the number of
    // passed checks joined to the summary text, then the caller's line.
    EXPECT_EQ(run.out, QStringLiteral("root=%1\nPASS inside\n1 frame checks passed.\nreturned\n").arg(root).toUtf8());
    // The name is the prefix and a UUID in upper case without braces. The folder is escaped
    // because a path may hold characters that mean something in a pattern.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/corvane-frame-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                                       .arg(QRegularExpression::escape(real)))
                    .match(root)
                    .hasMatch())
        << root.toStdString();
    EXPECT_TRUE(entries(real).isEmpty()) << entries(real).join(u' ').toStdString();
}

TEST_F(CheckRunnerTest, SetUpErrorRemovesTheRootAndReportsTheError)
{
    const ForkedRun run = runForked(tmp(), [] {
        Checks::inTemporaryRoot(QStringLiteral("corvane-frame-"), QStringLiteral(" frame checks passed."),
                                QStringLiteral("Frame failed: "), [](const QString &root) {
                                    reportRoot(root);
                                    // Nested folders, so the clean-up after an error has to be
                                    // recursive as well.
                                    QDir().mkpath(root + QStringLiteral("/deep/er"));
                                    Checks::expect([] { return true; }, QStringLiteral("inside"));
                                    throw SyncError::message(QStringLiteral("Setting up failed."));
                                });
        std::printf("returned\n");
    });

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "Frame failed: message(\"Setting up failed.\")\n");
    // Ending on the PASS line rules out both the summary and "returned" after the error.
    EXPECT_TRUE(run.out.endsWith("PASS inside\n")) << run.out.toStdString();
    // Proves that a root was made and reported; otherwise the empty folder checked next would
    // prove nothing.
    EXPECT_FALSE(reportedRoot(run.out).isEmpty());
    EXPECT_TRUE(entries(tmp()).isEmpty()) << entries(tmp()).join(u' ').toStdString();
}

TEST_F(CheckRunnerTest, FailedCheckLeavesTheRootBehind)
{
    const ForkedRun run = runForked(tmp(), [] {
        Checks::inTemporaryRoot(QStringLiteral("corvane-frame-"), QStringLiteral(" frame checks passed."),
                                QStringLiteral("Frame failed: "), [](const QString &root) {
                                    reportRoot(root);
                                    QFile file(root + QStringLiteral("/evidence.txt"));
                                    if (!file.open(QIODevice::WriteOnly))
                                        throw SystemError(QStringLiteral("cannot write"));
                                    file.close();
                                    // A failed check ends the process on the spot, unlike an error
                                    // thrown by the body, so the root stays with its files for a
                                    // look at what went wrong.
                                    Checks::expect([] { return false; }, QStringLiteral("broken"));
                                });
    });

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "FAIL broken\n");
    const QString root = reportedRoot(run.out);
    // The body's own line is all there is: no PASS line and no summary.
    EXPECT_EQ(run.out, QStringLiteral("root=%1\n").arg(root).toUtf8());
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/evidence.txt")));
}

TEST_F(CheckRunnerTest, RootThatCannotBeMadeIsASetUpError)
{
    // A file where the temporary folder should be: the root cannot go below it.
    const QString notAFolder = tmp() + QStringLiteral("/file");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const ForkedRun run = runForked(notAFolder, [] {
        Checks::inTemporaryRoot(QStringLiteral("corvane-frame-"), QStringLiteral(" frame checks passed."),
                                QStringLiteral("Frame failed: "), [](const QString &) { std::printf("body ran\n"); });
    });

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.startsWith("Frame failed: ")) << run.err.toStdString();
    // The system's text for ENOTDIR, which arises when a path goes through a plain file as if it
    // were a folder.
    EXPECT_TRUE(run.err.endsWith("Not a directory\n")) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
}

TEST_F(CheckRunnerTest, MissingTemporaryFolderIsNamedInTheSetUpError)
{
    const QString missing = tmp() + QStringLiteral("/no such folder");
    const ForkedRun run = runForked(missing, [] {
        Checks::inTemporaryRoot(QStringLiteral("corvane-frame-"), QStringLiteral(" frame checks passed."),
                                QStringLiteral("Frame failed: "), [](const QString &) { std::printf("body ran\n"); });
    });

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.startsWith("Frame failed: ")) << run.err.toStdString();
    // The blanks in the folder's name show that the message quotes the path unchanged.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot resolve the temporary folder \"%1\": No such file or directory")
                                     .arg(missing)
                                     .toUtf8()))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
}

class RefusedPortTest : public CheckRunnerTest, public ::testing::WithParamInterface<int64_t> {};

// The empty temporary folder at the end shows that the port is judged before any root is made
// there.
TEST_P(RefusedPortTest, RefusesBeforeMakingAnyFolder)
{
    const int64_t port = GetParam();
    const ForkedRun run = runForked(tmp(), [port] { Checks::integration(port); });
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Use the fixture's loopback port.\n");
    EXPECT_TRUE(entries(tmp()).isEmpty()) << entries(tmp()).join(u' ').toStdString();
}

// Besides the near misses 1024 and 65536, some values would turn into 1025 if narrowed before the
// comparison: -64511 + 65536 = 1025 in 16 bits, and 4294968321 - 4294967296 = 1025 in 32 bits. The
// check therefore has to use the full 64-bit number.
INSTANTIATE_TEST_SUITE_P(OutsideTheFixtureRange, RefusedPortTest,
                         ::testing::Values(int64_t(0), int64_t(21), int64_t(80), int64_t(1024), int64_t(65536),
                                           int64_t(-1), int64_t(-64511), int64_t(4294968321), // 2^32 + 1025
                                           std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));

} // namespace
