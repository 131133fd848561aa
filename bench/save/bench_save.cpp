// How long saving the state takes (encoding it and replacing "profiles.json")
// against writing the same bytes to a new file and renaming it over the old
// one. The state holds one profile whose baseline is a real scan of a site
// of 1,000, 10,000, 100,000 and 300,000 files (folders of 100 files); each
// size is measured without recorded server dates and with one for every
// path, as after a full upload.

#include "model/Errors.h"
#include "model/SavedState.h"
#include "model/Scan.h"
#include "model/StateStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace corvane;

namespace {

constexpr int kRounds = 11;

void check(bool ok, const QString &what)
{
    if (!ok)
        throw SystemError::fromErrno(errno, what);
}

// A site of folders of 100 files, group-NNN/folder-N/file-NNN.html, each
// with a little content of its own.
void populate(const QString &root, int entries)
{
    const QByteArray base = QFile::encodeName(root);
    for (int i = 0; i < entries; ++i) {
        const QByteArray group = base + "/group-" + QByteArray::number(i / 1000).rightJustified(3, '0');
        const QByteArray folder = group + "/folder-" + QByteArray::number(i / 100 % 10);
        if (i % 1000 == 0)
            check(::mkdir(group.constData(), 0755) == 0, QStringLiteral("mkdir"));
        if (i % 100 == 0)
            check(::mkdir(folder.constData(), 0755) == 0, QStringLiteral("mkdir"));
        const QByteArray path = folder + "/file-" + QByteArray::number(i % 100).rightJustified(3, '0') + ".html";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        check(fd >= 0, QStringLiteral("open"));
        const QByteArray content = QByteArray(size_t(i % 5000), 'x');
        const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
        ::close(fd);
        check(written, QStringLiteral("write"));
    }
}

SavedState makeState(const Profile &profile, const Baseline &baseline, bool withDates)
{
    const QString id = uuidText(profile.id);
    SavedState state;
    state.profiles.append(profile);
    state.baselines.insert(id, baseline);
    if (withDates) {
        // In path order, the order in which uploads record them.
        RemoteDates dates;
        int i = 0;
        for (const auto &entry : baseline)
            dates.emplace(entry.first, 721'692'800.0 + i++ * 1.5);
        state.remoteDates = QMap<QString, RemoteDates>{{id, dates}};
    }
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

void benchmark(const SavedState &state, bool withDates)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw SystemError(QStringLiteral("cannot create a temporary folder"));
    const StateStore store(folder.path() + QStringLiteral("/state"));
    const qsizetype entries = qsizetype(state.baselines.first().size());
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
    std::printf("%7lld entries%s (%5.2f MB): save %7.2f ms (encoding %6.2f ms), write and rename %6.2f ms "
                "(medians of %d), ratio %.2fx (target at most 3x: %s)\n",
                static_cast<long long>(entries), withDates ? " and dates" : "          ", double(bytes.size()) / 1e6, saveTime * 1000,
                median(encodings) * 1000, writeTime * 1000, kRounds, ratio, ratio <= 3 ? "met" : "NOT met");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        for (const int entries : {1'000, 10'000, 100'000, 300'000}) {
            QTemporaryDir site;
            if (!site.isValid())
                throw SystemError(QStringLiteral("cannot create a temporary folder"));
            populate(site.path(), entries);
            Profile profile;
            profile.name = QStringLiteral("Benchmark");
            profile.host = QStringLiteral("ftp.example.com");
            profile.username = QStringLiteral("user");
            profile.localFolder = site.path();
            const Baseline baseline = scan(profile);
            if (baseline.size() != size_t(entries))
                throw SystemError(QStringLiteral("the scan found %1 of %2 files").arg(baseline.size()).arg(entries));
            for (const bool withDates : {false, true})
                benchmark(makeState(profile, baseline, withDates), withDates);
        }
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Benchmark failed: %s\n", qPrintable(debugDescription(error)));
        return 1;
    }
}
