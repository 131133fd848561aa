// Launch to the first frame. The application's own start (the single-instance
// lock in the data folder, the QApplication, the signal pipe, the model,
// the window and the tray, the saved state read after the first frame) with
// 0, 1 and 5 saved profiles of 10,000 files each, against a minimal Qt
// Widgets program that shows one window with a label, a button and a list.
// Samples alternate between the two, and every figure is the median of its
// samples. Also the time until every profile's status is on screen.
//
// Each launch is a new process; the moments are read on the system's
// monotonic clock from just before the process is started. The profiles
// use session passwords: the keyring is not part of the figure.

#include "BenchFixture.h"
#include "BenchSupport.h"
#include "WatchedSites.h"
#include "FrameClock.h"

#include "app/process/Application.h"
#include "app/process/InstanceLock.h"
#include "app/process/SingleInstance.h"
#include "app/process/TerminationSignals.h"
#include "engine/AppModel.h"
#include "kit/FirstFrame.h"
#include "model/SavedState.h"
#include "model/StateStore.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace corvane;

namespace {

constexpr int kFiles = 10000;
constexpr int kSamples = 7;
constexpr double kTarget = 1.5;
const int kProfileCounts[] = {0, 1, 5};

// --- The child: one launch ---------------------------------------------------

// Whether every saved profile has its row and its status in the window.
bool everyStatusShown(Application &application)
{
    const AppModel &model = application.model();
    if (!model.loaded())
        return false;
    for (const Profile &profile : model.profiles()) {
        if (model.status(profile.id).title.isEmpty())
            return false;
    }
    return true;
}

// The data folder and the identifiers of its profiles come on the command
// line, so that nothing of the saved state is read before the window shows.
int runChild(int argc, char *argv[], const QString &dataFolder, const QStringList &ids)
{
    InstanceLock lock(SingleInstance::lockPath(dataFolder));
    if (lock.take() != InstanceLock::Claim::acquired) {
        std::fputs("bench_startup: the data folder is held\n", stderr);
        return 1;
    }
    QApplication qtApplication(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    SingleInstance instance(dataFolder, std::move(lock));
    const StateStore store(dataFolder);
    QMap<QUuid, QString> passwords;
    for (const QString &id : ids)
        passwords.insert(QUuid::fromString(id), qEnvironmentVariable("FTP_FIXTURE_PASSWORD"));

    TerminationSignals termination;
    Application application(store, passwords, AppModel::Loading::onRequest);
    application.quitOn(termination);
    application.raiseOnRequestsFrom(instance);
    application.show();
    kit::afterFirstFrame(&application.window(), [] { bench::printMoment("frame"); });

    // Checked after every change of the model, and shown once the events
    // that repaint the window have been handled.
    const auto check = [&] {
        if (everyStatusShown(application)) {
            QTimer::singleShot(0, [&] {
                bench::printMoment("statuses");
                application.model().shutdown();
                std::_Exit(0);
            });
        }
    };
    QObject::connect(&application.model(), &AppModel::statusesChanged, &application.window(), check);
    QObject::connect(&application.model(), &AppModel::loadedChanged, &application.window(), check);
    QTimer::singleShot(60000, [] {
        std::fputs("bench_startup: the statuses never showed\n", stderr);
        std::_Exit(1);
    });
    return qtApplication.exec();
}

// --- The parent: set-up and figures ------------------------------------------

struct Launch {
    double frame = 0;    // seconds to the first frame
    double statuses = 0; // seconds until every status is on screen (the application only)
};

Launch launch(const QString &program, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long started = bench::monotonicNanoseconds();
    child.start(program, arguments);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("a launch of " + program.toStdString() + " failed");
    Launch result;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2)
            continue;
        const double seconds = double(words.at(1).toLongLong() - started) / 1e9;
        if (words.at(0) == "frame")
            result.frame = seconds;
        else if (words.at(0) == "statuses")
            result.statuses = seconds;
    }
    if (result.frame <= 0)
        throw std::runtime_error("a launch of " + program.toStdString() + " printed no frame");
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

int benchmark()
{
    const std::optional<bench::BenchFixture> fixture = bench::BenchFixture::fromEnvironment();
    if (!fixture)
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("bench_startup: needs an X display (bench/run.sh starts one)\n", stderr);
        return 1;
    }
    QTemporaryDir root;
    QList<Profile> profiles;
    for (int i = 0; i < 5; ++i) {
        const QString local = root.filePath(QStringLiteral("site%1").arg(i));
        bench::writeSiteFiles(local, kFiles);
        Profile profile = fixture->profile(QStringLiteral("/site/empty"), local);
        profile.name = QStringLiteral("Site %1").arg(i + 1);
        profiles.append(profile);
    }

    const QString self = QCoreApplication::applicationFilePath();
    const QString floor = QStringLiteral(CORVANE_STARTUP_FLOOR);
    std::printf("launch to first frame, %d samples each, alternating with the floor (median, ms)\n", kSamples);
    std::printf("  profiles  floor  corvane  ratio  every status shown\n");
    bool within = true;
    for (const int count : kProfileCounts) {
        const QString data = root.filePath(QStringLiteral("data%1").arg(count));
        bench::writeWatchedStore(data, profiles.mid(0, count));
        QStringList arguments{QStringLiteral("--run"), data};
        for (const Profile &profile : profiles.mid(0, count))
            arguments.append(uuidText(profile.id));
        std::vector<double> floors, frames, statuses, ratios;
        launch(floor, {}); // warm-up of both
        launch(self, arguments);
        for (int sample = 0; sample < kSamples; ++sample) {
            const Launch bare = launch(floor, {});
            const Launch app = launch(self, arguments);
            floors.push_back(bare.frame);
            frames.push_back(app.frame);
            statuses.push_back(app.statuses);
            ratios.push_back(app.frame / bare.frame);
        }
        const double ratio = median(ratios);
        within = within && ratio <= kTarget;
        std::printf("  %8d  %5.0f  %7.0f  %4.2fx  %6.0f\n", count, 1000 * median(floors), 1000 * median(frames), ratio,
                    1000 * median(statuses));
        std::printf("            samples:");
        for (int sample = 0; sample < kSamples; ++sample)
            std::printf(" %.0f/%.0f", 1000 * frames.at(sample), 1000 * floors.at(sample));
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("  target: at most %.1fx the floor for every count\n", kTarget);
    return within ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) {
        QStringList ids;
        for (int i = 3; i < argc; ++i)
            ids.append(QString::fromLatin1(argv[i]));
        return runChild(argc, argv, QFile::decodeName(argv[2]), ids);
    }
    return bench::benchmarkMain(argc, argv, benchmark);
}
