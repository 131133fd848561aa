/*
 * Prepares sites and saved states on disk for the application to start from, and keeps its event
 * loop turning while a benchmark waits.
 */
#include "WatchedSites.h"

#include "BenchSupport.h"

#include "model/SavedState.h"
#include "model/Scan.h"
#include "model/StateStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace corvane::bench {

void writeSiteFiles(const QString &root, int count)
{
    constexpr int perFolder = 100;
    for (int i = 0; i < count; ++i) {
        // Page 250 goes to part0002; the folder is made when its first page, 200, comes up.
        const QString folder = root + QStringLiteral("/part%1").arg(i / perFolder, 4, 10, QLatin1Char('0'));
        if (i % perFolder == 0)
            QDir().mkpath(folder);
        writeFile(folder + QStringLiteral("/page-%1.html").arg(i), "<p>page " + QByteArray::number(i) + "</p>\n");
    }
}

void writeWatchedStore(const QString &folder, const QList<Profile> &profiles)
{
    SavedState state;
    // A copy, so that the caller's profiles keep their own enabled flag.
    for (Profile profile : profiles) {
        profile.enabled = true;
        state.profiles.append(profile);
        state.baselines.insert(uuidText(profile.id), scan(profile));
    }
    StateStore(folder).save(state);
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(int seconds, const std::function<bool()> &done)
{
    constexpr int sliceMs = 50;
    const QDeadlineTimer deadline(seconds * 1000);
    // done() is tested before the deadline, so it is asked at least once, even with 0 seconds, and
    // a result reached during the last slice still counts. The wait can overrun by about one
    // slice.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        spin(sliceMs);
    }
    return true;
}

} // namespace corvane::bench
