#include "app/process/Application.h"
#include "app/process/CommandLine.h"
#include "app/process/SingleInstance.h"
#include "app/process/StartupFailure.h"
#include "app/process/TerminationSignals.h"
#include "checks/Checks.h"
#include "model/StateStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <optional>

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

// What a later launch says when the folder's holder does not answer.
QString unanswered(const QString &folder)
{
    return QStringLiteral("Corvane is already running.\nIt does not answer; check the process named in %1.")
        .arg(corvane::SingleInstance::lockPath(folder));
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

    // The folder is claimed before any window system is needed: a later
    // launch asks the first over its socket, and a start that fails here
    // says so also where no display is.
    std::optional<corvane::InstanceLock> lock;
    std::optional<QString> folder;
    // A demo model saves nothing and starts nothing, so it needs no lock.
    // Without a data folder the model reports that itself, in the window.
    if (!command.demo)
        folder = dataFolder();
    if (folder) {
        using Claim = corvane::InstanceLock::Claim;
        lock.emplace(corvane::SingleInstance::lockPath(*folder));
        switch (lock->take()) {
        case Claim::acquired:
            break;
        case Claim::heldByAnother:
            if (corvane::SingleInstance::raiseFirst(*folder))
                return 0;
            return corvane::failStartup(argc, argv, unanswered(*folder), *folder);
        case Claim::failed:
            return corvane::failStartup(argc, argv, lock->errorString(), *folder);
        }
    }

    QApplication qtApplication(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));

    std::optional<corvane::SingleInstance> instance;
    if (lock) {
        instance.emplace(*folder, std::move(*lock));
        // Runs on; a later launch cannot raise this window.
        if (!instance->listening())
            std::fprintf(stderr, "%s\n", qPrintable(instance->errorString()));
    }

    corvane::TerminationSignals termination;
    corvane::Application application(command.demo ? corvane::Application::Profiles::demo
                                                   : corvane::Application::Profiles::saved);
    application.quitOn(termination);
    if (instance)
        application.raiseOnRequestsFrom(*instance);
    application.show();
    return qtApplication.exec();
}
