// The built program started as a user would start it.

#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    // Keeps -1 when the program crashed, a value that no normal exit gives, so a crash cannot pass
    // for an expected 0 or 1.
    int exitStatus = -1;
    QByteArray out;
    QByteArray err;
};

class EntryTest : public ::testing::Test {
protected:
    // Runs the program with a private temporary folder.
    Outcome start(const QStringList &arguments)
    {
        QProcess process;
        // The caller's environment stays the base; only TMPDIR is replaced, so that leftovers()
        // sees what the run leaves in its temporary folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CORVANE_PROGRAM), arguments);
        // An EXPECT, since the ASSERT macros need a function that returns void. The bound is two
        // minutes.
        EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(u' ').toStdString();
        Outcome outcome;
        if (process.exitStatus() == QProcess::NormalExit)
            outcome.exitStatus = process.exitCode();
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        return outcome;
    }

    // Hidden and System make dot files, sockets and dangling links count too; an untouched folder
    // gives an empty list.
    QStringList leftovers() const
    {
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // GoogleTest makes a new fixture for each parameter, so each run gets an empty folder, removed
    // with the fixture.
    QTemporaryDir temporary;
};

class UserInterfaceTest : public EntryTest, public ::testing::WithParamInterface<QStringList> {};

// The window starts (offscreen, over an empty private data folder) and
// stays until it is told to end; SIGTERM ends it through the orderly path.
TEST_P(UserInterfaceTest, StartsTheWindowAndEndsOnSigterm)
{
    // Does not use start(), which returns only after the program has ended: here it must still be
    // alive when the signal is sent.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    // These paths lie in the temporary folder and do not exist yet, so the run neither reads nor
    // changes the user's own settings and data.
    environment.insert(QStringLiteral("HOME"), temporary.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), temporary.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temporary.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVANE_PROGRAM), GetParam());
    ASSERT_TRUE(process.waitForStarted());
    // False means still running after 1.5 seconds. A program that gave up early would have
    // finished, and its error output is shown.
    EXPECT_FALSE(process.waitForFinished(1500)) << process.readAllStandardError().toStdString();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    // SIGTERM's default action would count as a crash exit, so a normal exit with 0 shows that the
    // program handled the signal.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), "");
}

// A last "--integration-test" without a port still opens the window, and so does "--Self-Test", as
// the switch is case-sensitive.
INSTANTIATE_TEST_SUITE_P(Arguments, UserInterfaceTest,
                         ::testing::Values(QStringList{}, QStringList{"--demo"}, QStringList{"--integration-test"},
                                           QStringList{"--demo", "--integration-test"}, QStringList{"--Self-Test"}));

class RefusedPortTest : public EntryTest, public ::testing::WithParamInterface<QStringList> {};

// The exact error text and the empty folder together show that the port is judged before any
// temporary folder is made.
TEST_P(RefusedPortTest, RefusesWithoutMakingAFolder)
{
    const Outcome outcome = start(GetParam());
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Use the fixture's loopback port.\n");
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// Cut to 32 or 64 bits, the two long numbers would become 1025, an accepted port. Whatever follows
// the switch is taken as the port, even "--demo", and a bad first port is refused although a good
// one follows.
INSTANTIATE_TEST_SUITE_P(
    Ports, RefusedPortTest,
    ::testing::Values(QStringList{"--integration-test", "80"}, QStringList{"--integration-test", "1024"},
                      QStringList{"--integration-test", "65536"}, QStringList{"--integration-test", "0"},
                      QStringList{"--integration-test", "-2121"}, QStringList{"--integration-test", "port"},
                      QStringList{"--integration-test", "4294968321"}, // 2^32 + 1025
                      QStringList{"--integration-test", "18446744073709552641"}, // 2^64 + 1025
                      QStringList{"--integration-test", "--demo"},
                      QStringList{"--integration-test", "80", "--integration-test", "2121"}));

class AcceptedPortTest : public EntryTest, public ::testing::WithParamInterface<QString> {};

// Nothing listens there, so the run fails, but past the port rule.
TEST_P(AcceptedPortTest, PassesThePortRule)
{
    const Outcome outcome = start({QStringLiteral("--integration-test"), GetParam()});
    // A refused port exits with 1 as well, so only the error text tells the two failures apart.
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_FALSE(outcome.err.contains("Use the fixture's loopback port.")) << outcome.err.toStdString();
    EXPECT_FALSE(outcome.err.isEmpty());
}

// The lowest and the highest accepted port; their neighbours 1024 and 65536 are among the refused
// ones.
INSTANTIATE_TEST_SUITE_P(Bounds, AcceptedPortTest, ::testing::Values(QStringLiteral("1025"), QStringLiteral("65535")));

class SelfTestSwitchTest : public EntryTest, public ::testing::WithParamInterface<QStringList> {};

TEST_P(SelfTestSwitchTest, RunsOnlyTheSelfTest)
{
    const Outcome outcome = start(GetParam());
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.err, "");
    // The leading line break belongs to the check: without it "144 checks passed." would match
    // too.
    EXPECT_TRUE(outcome.out.endsWith("\n44 checks passed.\n")) << outcome.out.toStdString();
    EXPECT_FALSE(outcome.out.contains("integration")) << outcome.out.toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// The self-test wins over the other switches, whether it comes before or after them, and even over
// a valid port.
INSTANTIATE_TEST_SUITE_P(Arguments, SelfTestSwitchTest,
                         ::testing::Values(QStringList{"--integration-test", "2121", "--self-test"},
                                           QStringList{"--self-test", "--demo"},
                                           QStringList{"--integration-test", "--self-test"}));

} // namespace
