/*
 * Checks displayAvailable against a table of environments. Each row gives the three variables and
 * the expected answer, and the single parameterised test builds a fresh QProcessEnvironment from
 * it, so the variables of the session that runs the tests play no part. A null field leaves its
 * variable out and an empty string sets it to nothing.
 */
#include "TestSupport.h"

#include "app/process/StartupFailure.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

struct DisplayCase {
    const char *platform; // QT_QPA_PLATFORM, null when unset
    const char *x;        // DISPLAY
    const char *wayland;  // WAYLAND_DISPLAY
    bool available;
};

// GoogleTest finds this through the namespace of DisplayCase; without it a failing row would be
// printed as raw bytes.
void PrintTo(const DisplayCase &c, std::ostream *os)
{
    *os << "QT_QPA_PLATFORM=" << (c.platform ? c.platform : "(unset)") << " DISPLAY=" << (c.x ? c.x : "(unset)")
        << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)");
}

class DisplayTest : public ::testing::TestWithParam<DisplayCase> {};

// A failed start shows its box only where a Qt application can start; where
// none can, making one would end the process before the reason is seen.
TEST_P(DisplayTest, IsAvailableWhereAPlatformCanStart)
{
    const DisplayCase c = GetParam();
    QProcessEnvironment environment;
    if (c.platform)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromUtf8(c.platform));
    if (c.x)
        environment.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(c.x));
    if (c.wayland)
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromUtf8(c.wayland));
    EXPECT_EQ(displayAvailable(environment), c.available);
}

// One usable entry in a platform list is enough: "wayland;xcb" with only DISPLAY set passes
// through xcb, while "xcb" with only WAYLAND_DISPLAY fails. Options after a colon do not change
// the platform, so "xcb:nograb" counts as xcb, and ";" names no platform at all.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayTest,
    ::testing::Values(DisplayCase{nullptr, nullptr, nullptr, false}, DisplayCase{nullptr, ":0", nullptr, true},
                      DisplayCase{nullptr, nullptr, "wayland-0", true}, DisplayCase{nullptr, "", "", false},
                      DisplayCase{"", nullptr, nullptr, false}, DisplayCase{"xcb", nullptr, nullptr, false},
                      DisplayCase{"xcb", ":0", nullptr, true}, DisplayCase{"xcb", nullptr, "wayland-0", false},
                      DisplayCase{"wayland", nullptr, "wayland-0", true},
                      DisplayCase{"wayland-egl", ":0", nullptr, false},
                      DisplayCase{"wayland;xcb", ":0", nullptr, true},
                      DisplayCase{"xcb:nograb", ":1", nullptr, true},
                      // Platforms of their own need no display server.
                      DisplayCase{"offscreen", nullptr, nullptr, true},
                      DisplayCase{"xcb;offscreen", nullptr, nullptr, true},
                      DisplayCase{"vnc:size=800x600", nullptr, nullptr, true},
                      DisplayCase{";", nullptr, nullptr, false}));

} // namespace
