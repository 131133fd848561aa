/*
 * Checks how program arguments become a run mode, a port and a demo flag. One table feeds single
 * texts to CommandLine::parsePort, the other feeds whole argument lists to CommandLine::parse, and
 * each row runs as its own test. Unreadable port text is expected as 0, the same result as a real
 * zero, and no port range is applied here: -21 is expected back as -21.
 */
#include "TestSupport.h"

#include "app/process/CommandLine.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;
using Run = CommandLine::Run;

namespace {

struct PortCase {
    const char *text;
    int64_t port;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PortCase. The quotes make leading and trailing spaces visible in a failure.
void PrintTo(const PortCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class PortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortTest, ReadsOnlyASignedDecimalInRange)
{
    const PortCase c = GetParam();
    EXPECT_EQ(CommandLine::parsePort(QString::fromUtf8(c.text)), c.port) << '"' << c.text << '"';
}

// The limits are tested on both sides: 9223372036854775807 is kept, while one more must give 0
// rather than wrap or clamp. Leading zeros must not count towards overflow, so the long text
// ending in 1025 still reads as 1025.
INSTANTIATE_TEST_SUITE_P(
    Texts, PortTest,
    ::testing::Values(PortCase{"21", 21}, PortCase{"+21", 21}, PortCase{"0021", 21}, PortCase{"-21", -21},
                      PortCase{"0", 0}, PortCase{"-0", 0}, PortCase{"65535", 65535},
                      PortCase{"00000000000000000000000000000000001025", 1025},
                      PortCase{"9223372036854775807", std::numeric_limits<int64_t>::max()},
                      PortCase{"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                      PortCase{"+9223372036854775807", std::numeric_limits<int64_t>::max()},
                      // Everything else reads as 0.
                      PortCase{"9223372036854775808", 0}, PortCase{"-9223372036854775809", 0},
                      PortCase{"18446744073709552641", 0}, // 2^64 + 1025: must not wrap to 1025
                      PortCase{"99999999999999999999999", 0}, PortCase{"", 0}, PortCase{"+", 0},
                      PortCase{"-", 0}, PortCase{"+-21", 0}, PortCase{"--21", 0}, PortCase{" 21", 0},
                      PortCase{"21 ", 0}, PortCase{"21a", 0}, PortCase{"0x15", 0}, PortCase{"2 1", 0},
                      PortCase{"21.0", 0}, PortCase{"1e3", 0},
                      PortCase{"\xd9\xa2\xd9\xa1", 0},     // Arabic-Indic digits two and one
                      PortCase{"\xef\xbc\x92\xef\xbc\x91", 0}, // full-width 21
                      PortCase{"--demo", 0}));

struct SwitchCase {
    const char *label;
    QStringList arguments; // after the program name
    CommandLine expected;
};

void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << c.label;
}

class SwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, ChoosesTheRun)
{
    const SwitchCase &c = GetParam();
    const CommandLine parsed = CommandLine::parse(QStringList{QStringLiteral("/usr/bin/corvane")} + c.arguments);
    // Compared as int so that a failure prints plain numbers.
    EXPECT_EQ(int(parsed.run), int(c.expected.run));
    EXPECT_EQ(parsed.port, c.expected.port);
    EXPECT_EQ(parsed.demo, c.expected.demo);
}

CommandLine ui(bool demo = false)
{
    return CommandLine{Run::userInterface, 0, demo};
}
// Self-test wins wherever it stands and drops the rest: "--integration-test 21 --self-test" is
// expected with port 0, and "--demo --self-test" with demo false.
CommandLine selfTest()
{
    return CommandLine{Run::selfTest, 0, false};
}
// The demo flag is expected to be false even when "--demo" comes first.
CommandLine integration(int64_t port)
{
    return CommandLine{Run::integrationTest, port, false};
}

// Switches match only as whole, case-sensitive words. "--integration-test" takes the next argument
// whatever it is, so a following "--demo" is read as a port and gives 0; only "--self-test" in
// that place still wins. With nothing after it the switch is ignored, and of two occurrences the
// first decides even when its port is unreadable. The labels become test names, so they must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SwitchTest,
    ::testing::Values(
        SwitchCase{"Nothing", {}, ui()},
        SwitchCase{"Demo", {"--demo"}, ui(true)},
        SwitchCase{"SelfTest", {"--self-test"}, selfTest()},
        SwitchCase{"SelfTestAfterIntegration", {"--integration-test", "21", "--self-test"}, selfTest()},
        SwitchCase{"SelfTestBeforeIntegration", {"--self-test", "--integration-test", "21"}, selfTest()},
        SwitchCase{"SelfTestWithDemo", {"--demo", "--self-test"}, selfTest()},
        SwitchCase{"SelfTestAsThePort", {"--integration-test", "--self-test"}, selfTest()},
        SwitchCase{"Integration", {"--integration-test", "2121"}, integration(2121)},
        SwitchCase{"IntegrationWithDemo", {"--demo", "--integration-test", "2121"}, integration(2121)},
        SwitchCase{"IntegrationLastIsIgnored", {"--integration-test"}, ui()},
        SwitchCase{"IntegrationLastWithDemo", {"--demo", "--integration-test"}, ui(true)},
        SwitchCase{"SwitchTakenAsPort", {"--integration-test", "--demo"}, integration(0)},
        SwitchCase{"FirstOccurrenceDecides", {"--integration-test", "21", "--integration-test", "990"}, integration(21)},
        SwitchCase{"FirstOccurrenceEvenWhenUnreadable", {"--integration-test", "x", "--integration-test", "990"},
                   integration(0)},
        SwitchCase{"EmptyPort", {"--integration-test", ""}, integration(0)},
        SwitchCase{"NegativePort", {"--integration-test", "-21"}, integration(-21)},
        SwitchCase{"LetterCase", {"--Self-Test", "--INTEGRATION-TEST", "21", "--Demo"}, ui()},
        SwitchCase{"MoreThanTheSwitch", {"--self-test=1", "--integration-test=21", "21", " --demo", "--demo "}, ui()},
        SwitchCase{"SingleDash", {"-self-test", "-demo"}, ui()}),
    [](const ::testing::TestParamInfo<SwitchCase> &info) { return info.param.label; });

} // namespace
