#pragma once

#include <QStringList>
#include <QStringView>
#include <cstdint>

namespace corvane {

// What the process does, decided from its argument list before any Qt
// application object exists. Switches count only as whole arguments,
// compared case-sensitively.
struct CommandLine {
    enum class Run { userInterface, selfTest, integrationTest };

    Run run = Run::userInterface;
    int64_t port = 0;  // for integrationTest
    bool demo = false; // for userInterface

    // arguments is the whole list, the program name first. "--self-test"
    // anywhere wins; otherwise the first "--integration-test" that has an
    // argument after it runs the integration test with that argument as the
    // port; otherwise the user interface starts, in demo mode with "--demo".
    static CommandLine parse(const QStringList &arguments);

    // An optional "+" or "-" and one or more decimal digits, nothing else,
    // within the signed 64-bit range; any other text gives 0.
    static int64_t parsePort(QStringView text);

    friend bool operator==(const CommandLine &, const CommandLine &) = default;
};

} // namespace corvane
