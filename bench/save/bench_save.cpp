// How long saving the state takes (encoding it and replacing "profiles.json")
// against writing the same bytes to a new file and renaming it over the old
// one. The state holds one profile whose baseline has 1,000, 10,000 and
// 100,000 entries; each size is measured without recorded server dates and
// with one for every path, as after a full upload.

#include "model/Errors.h"
#include "model/SavedState.h"
#include "model/StateStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace corvane;

namespace {

constexpr int kRounds = 11;

SavedState makeState(int entries, bool withDates)
{
    Profile profile;
    profile.name = QStringLiteral("Benchmark");
    profile.host = QStringLiteral("ftp.example.com");
    profile.username = QStringLiteral("user");
    profile.localFolder = QStringLiteral("/home/user/site");

    Baseline baseline;
    RemoteDates dates;
    // Paths of a site of folders of 100 files; fingerprints as a scan of
    // files on a file system with nanosecond times gives them.
    for (int i = 0; i < entries; ++i) {
        const QString path = QStringLiteral("group-%1/folder-%2/file-%3.html")
                                 .arg(i / 1000, 3, 10, QLatin1Char('0'))
                                 .arg(i / 100 % 10)
                                 .arg(i % 100, 3, 10, QLatin1Char('0'));
        baseline.emplace(path, Fingerprint{int64_t(1000 + i % 5000), 1'700'000'000.123456789 + i * 0.731,
                                           uint64_t(3'000'000 + i)});
        dates.emplace(path, 721'692'800.0 + i);
    }
    const QString id = uuidText(profile.id);
    SavedState state;
    state.profiles.append(profile);
    state.baselines.insert(id, baseline);
    if (withDates)
        state.remoteDates = QMap<QString, RemoteDates>{{id, dates}};
    return state;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double timeSave(const StateStore &store, const SavedState &state)
{
    QElapsedTimer timer;
    timer.start();
    store.save(state);
    return seconds(timer);
}

// Writes data to a new file beside path, flushes it to the disk, renames it
// over path: the least a file replacement that survives a crash does.
double timePlainWrite(const QString &path, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw SystemError::fromErrno(errno, path);
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            ::close(fd);
            throw SystemError::fromErrno(errno, path);
        }
        done += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0)
        throw SystemError::fromErrno(errno, path);
    return seconds(timer);
}

// Encoding alone, the text handed to a sink that only counts it.
double timeEncoding(const SavedState &state)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype size = 0;
    state.writeJson([&](QByteArrayView piece) { size += piece.size(); });
    return seconds(timer);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void benchmark(int entries, bool withDates)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw SystemError(QStringLiteral("cannot create a temporary folder"));
    const StateStore store(folder.path() + QStringLiteral("/state"));
    const SavedState state = makeState(entries, withDates);
    const QByteArray bytes = state.toJson();
    const QString plainPath = folder.path() + QStringLiteral("/plain.json");

    timeSave(store, state);
    timePlainWrite(plainPath, bytes);
    std::vector<double> saves;
    std::vector<double> writes;
    std::vector<double> encodings;
    for (int round = 0; round < kRounds; ++round) {
        saves.push_back(timeSave(store, state));
        writes.push_back(timePlainWrite(plainPath, bytes));
        encodings.push_back(timeEncoding(state));
    }
    if (store.load() != state)
        throw SystemError(QStringLiteral("the saved state does not read back"));

    const double saveTime = median(saves);
    const double writeTime = median(writes);
    const double ratio = saveTime / writeTime;
    std::printf("%7d entries%s (%5.2f MB): save %7.2f ms (encoding %6.2f ms), write and rename %6.2f ms "
                "(medians of %d), ratio %.2fx (target at most 3x: %s)\n",
                entries, withDates ? " and dates" : "          ", double(bytes.size()) / 1e6, saveTime * 1000,
                median(encodings) * 1000, writeTime * 1000, kRounds, ratio, ratio <= 3 ? "met" : "NOT met");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        for (const bool withDates : {false, true}) {
            for (const int entries : {1'000, 10'000, 100'000})
                benchmark(entries, withDates);
        }
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Benchmark failed: %s\n", qPrintable(debugDescription(error)));
        return 1;
    }
}
