// Resident memory of the application as a user relaunches it: the window
// shown on the X display, the profiles loaded from a saved state on disk,
// each profile's server check done against the fixture, every profile
// watching its folder of unchanged files. Stores of 1 and 5 profiles of
// 10,000 files and of 1 profile of 100,000, beside a store of 1 profile
// whose folder is empty: the same windows and threads, no watched file.
//
// Each run is a fresh child process of this program ("--run STORE"): it
// waits until every profile says "Watching", lets the first passes go by,
// then takes the highest VmRSS of samples every 100 ms for some seconds.
// The figure per watched file is what a run holds beyond the run with the
// empty profile, divided by its files; the runs take turns in several rounds.

#include "BenchFixture.h"
#include "BenchSupport.h"
#include "WatchedSites.h"

#include "app/process/Application.h"
#include "app/window/MainWindow.h"
#include "engine/AppModel.h"
#include "model/SavedState.h"
#include "model/StateStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <vector>

using namespace corvane;

namespace {

constexpr int kRounds = 2;
constexpr int kSettleMs = 4000;
constexpr int kSampleMs = 6000;
constexpr double kTargetKiB = 0.35;

// --- The child: one measured run -------------------------------------------

// The identifiers of the store's profiles come on the command line: the
// saved state is read once, by the application, after its first frame, as
// at a relaunch.
int runChild(const QString &storeFolder, const QStringList &ids)
{
    const StateStore store(storeFolder);
    QMap<QUuid, QString> passwords;
    for (const QString &id : ids)
        passwords.insert(QUuid::fromString(id), qEnvironmentVariable("FTP_FIXTURE_PASSWORD"));

    Application application(store, passwords, AppModel::Loading::onRequest);
    application.show();
    AppModel &model = application.model();
    if (!bench::spinUntil(60, [&] { return model.loaded(); }) || model.alert()) {
        std::fprintf(stderr, "bench_memory: %s\n", model.alert() ? qPrintable(*model.alert()) : "never loaded");
        return 1;
    }
    const bool watching = bench::spinUntil(180, [&] {
        for (const Profile &profile : model.profiles()) {
            if (model.status(profile.id).title != QLatin1String("Watching"))
                return false;
        }
        return true;
    });
    if (!watching) {
        for (const Profile &profile : model.profiles()) {
            const ProfileStatus status = model.status(profile.id);
            std::fprintf(stderr, "bench_memory: %s did not reach \"Watching\": %s (%s)\n", qPrintable(profile.name),
                         qPrintable(status.title), qPrintable(status.detail));
        }
        return 1;
    }
    bench::spin(kSettleMs);
    long highest = bench::residentKiB();
    for (int elapsed = 0; elapsed < kSampleMs; elapsed += 100) {
        bench::spin(100);
        highest = std::max(highest, bench::residentKiB());
    }
    const struct mallinfo2 heap = ::mallinfo2();
    std::printf("%ld %zu %zu\n", highest, heap.uordblks / 1024, (heap.arena + heap.hblkhd) / 1024);
    std::fflush(stdout);
    model.shutdown();
    std::_Exit(0);
}

// --- The parent: set-up and figures ------------------------------------------

struct Figures {
    long resident = 0; // KiB
    size_t heapInUse = 0;
    size_t heapHeld = 0;
};

Figures measure(const QString &store, const QStringList &ids)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--run"), store} + ids);
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the run over " + store.toStdString() + " failed");
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 3)
        throw std::runtime_error("the run over " + store.toStdString() + " printed no figures");
    return {words[0].toLong(), size_t(words[1].toULongLong()), size_t(words[2].toULongLong())};
}

struct Setup {
    const char *name;
    int profiles;
    int filesEach;
    QString store;
    QStringList ids {}; // filled once the store is written
};

int benchmark()
{
    const std::optional<bench::BenchFixture> fixture = bench::BenchFixture::fromEnvironment();
    if (!fixture)
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("bench_memory: needs an X display (bench/run.sh starts one)\n", stderr);
        return 1;
    }
    QTemporaryDir root;
    const auto profileOf = [&](const QString &name, int files) {
        const QString local = root.filePath(name);
        QDir().mkpath(local);
        bench::writeSiteFiles(local, files);
        Profile profile = fixture->profile(QStringLiteral("/site/empty"), local);
        profile.name = name;
        return profile;
    };
    QList<Profile> small;
    for (int i = 0; i < 5; ++i)
        small.append(profileOf(QStringLiteral("site%1").arg(i), 10'000));
    const Profile large = profileOf(QStringLiteral("large"), 100'000);
    const Profile empty = profileOf(QStringLiteral("empty"), 0);

    std::vector<Setup> setups = {{"1 x 0 files", 1, 0, root.filePath(QStringLiteral("store-empty"))},
                                 {"1 x 10,000 files", 1, 10'000, root.filePath(QStringLiteral("store-one"))},
                                 {"5 x 10,000 files", 5, 10'000, root.filePath(QStringLiteral("store-five"))},
                                 {"1 x 100,000 files", 1, 100'000, root.filePath(QStringLiteral("store-large"))}};
    const QList<QList<Profile>> stored{{empty}, {small[0]}, small, {large}};
    for (size_t i = 0; i < setups.size(); ++i) {
        bench::writeWatchedStore(setups[i].store, stored[i]);
        for (const Profile &profile : stored[i])
            setups[i].ids.append(uuidText(profile.id));
    }
    for (const Setup &setup : setups) {
        std::printf("%-18s state file %lld KiB\n", setup.name,
                    static_cast<long long>(QFileInfo(setup.store + QStringLiteral("/profiles.json")).size() / 1024));
    }

    std::printf("Resident memory once every profile watches, window shown, %d rounds\n", kRounds);
    std::fflush(stdout);
    bool met = true;
    for (int round = 0; round < kRounds; ++round) {
        // Each round in another order, so that a busy spell falls on all alike.
        std::vector<Figures> figures(setups.size());
        for (size_t i = 0; i < setups.size(); ++i) {
            const size_t which = round % 2 == 0 ? i : setups.size() - 1 - i;
            figures[which] = measure(setups[which].store, setups[which].ids);
        }
        std::printf("round %d\n", round + 1);
        for (size_t i = 0; i < setups.size(); ++i) {
            const Setup &setup = setups[i];
            std::printf("  %-18s VmRSS %7ld KiB (heap %6zu KiB in use of %6zu KiB held)", setup.name,
                        figures[i].resident, figures[i].heapInUse, figures[i].heapHeld);
            if (i > 0) {
                const int files = setup.profiles * setup.filesEach;
                const double perFile = double(figures[i].resident - figures[0].resident) / files;
                const bool ok = perFile <= kTargetKiB;
                met = met && ok;
                std::printf(": %.3f KiB per watched file (target at most %.2f: %s)", perFile, kTargetKiB,
                            ok ? "met" : "NOT met");
            }
            std::printf("\n");
        }
        std::printf("  five profiles against one: %.3f KiB per added file\n",
                    double(figures[2].resident - figures[1].resident) / 40'000);
        std::fflush(stdout);
    }
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) {
        QApplication application(argc, argv);
        QStringList ids;
        for (int i = 3; i < argc; ++i)
            ids.append(QString::fromLatin1(argv[i]));
        try {
            return runChild(QFile::decodeName(argv[2]), ids);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "bench_memory: %s\n", error.what());
            return 1;
        }
    }
    return bench::benchmarkMain(argc, argv, benchmark);
}
