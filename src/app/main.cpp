#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "checks/Checks.h"
#include "model/StateStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <memory>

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

// The data folder, made when missing; none when it cannot be made (the
// model then reports that itself).
std::optional<QString> dataFolder()
{
    try {
        return corvane::StateStore().folder();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char **argv)
{
    using corvane::CommandLine;
    using corvane::Checks;

    // The switches decide before any Qt application object exists: the
    // checks need no display.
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

    QApplication qtApplication(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));

    // A demo model saves nothing and starts nothing, so it needs no lock.
    std::unique_ptr<corvane::SingleInstance> instance;
    if (!command.demo) {
        if (const std::optional<QString> folder = dataFolder()) {
            instance = std::make_unique<corvane::SingleInstance>(*folder);
            switch (instance->acquire()) {
            case corvane::SingleInstance::Claim::acquired:
                // Runs on; a later launch cannot raise this window.
                if (!instance->listening())
                    std::fprintf(stderr, "%s\n", qPrintable(instance->errorString()));
                break;
            case corvane::SingleInstance::Claim::heldByAnother:
                if (instance->raiseFirst())
                    return 0;
                std::fputs("Corvane is already running.\n", stderr);
                return 1;
            case corvane::SingleInstance::Claim::failed:
                std::fprintf(stderr, "%s\n", qPrintable(instance->errorString()));
                return 1;
            }
        }
    }

    corvane::TerminationSignals termination;
    corvane::Application application(command.demo);
    application.quitOn(termination);
    if (instance)
        application.raiseOnRequestsFrom(*instance);
    application.show();
    return qtApplication.exec();
}
