#include "app/CommandLine.h"
#include "checks/Checks.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

QStringList processArguments(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

// A finished check run ends the process here, with its output flushed and
// without static destructors under threads it may have left running.
[[noreturn]] void finishChecks()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    using corvane::CommandLine;
    using corvane::Checks;

    const CommandLine command = CommandLine::parse(processArguments(argc, argv));
    switch (command.run) {
    case CommandLine::Run::selfTest: {
        QCoreApplication application(argc, argv);
        Checks::run();
        finishChecks();
    }
    case CommandLine::Run::integrationTest: {
        QCoreApplication application(argc, argv);
        Checks::integration(command.port);
        finishChecks();
    }
    case CommandLine::Run::userInterface:
        break;
    }
    std::fputs("The Corvane user interface is not built yet.\n", stderr);
    return 2;
}
