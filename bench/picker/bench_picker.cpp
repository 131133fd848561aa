// The remote file picker over a large folder listed from the fixture: how
// long after the listing arrives its rows are on the screen, and what one
// scroll frame costs with 1,000 and with 100,000 rows. The view builds only
// the rows it shows when the two frame costs are within 1.5x of each other.
//
// Run through tests/fixture/with_fixture.sh --no-throttle; it draws on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchFixture.h"
#include "BenchSupport.h"

#include "editor/RemoteBrowserModel.h"
#include "editor/widgets/PickerListModel.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "model/Errors.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int kFrames = 300;

// count empty files in folder: entry-000000.txt ...
void makeFolder(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/entry-%1.txt").arg(i, 6, 10, QLatin1Char('0')));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw SystemError::fromErrno(errno, QString::fromUtf8(path));
        ::close(fd);
    }
}

// Watches the tree's viewport for the first paint that has every row.
class FirstFullPaint final : public QObject {
public:
    FirstFullPaint(const RemoteDownloadPicker &picker, qsizetype rows) : m_picker(picker), m_rows(rows) {}
    std::optional<double> at;
    const QElapsedTimer *clock = nullptr;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !at && m_picker.lines()
            && m_picker.lines()->rowCount() == m_rows)
            at = secondsSince(*clock);
        return false;
    }

private:
    const RemoteDownloadPicker &m_picker;
    qsizetype m_rows;
};

struct Result {
    double listed = 0; // from opening to the listing's arrival
    double shown = 0;  // from the listing's arrival to the first paint with the rows
    double frame = 0;  // one scroll step and its repaint
};

Result measure(const BenchFixture &fixture, const QString &remoteFolder, const QString &localFolder, int rows)
{
    QWidget window;
    window.resize(900, 800);
    window.show();
    const Profile profile = fixture.profile(remoteFolder, localFolder).validated();
    auto *picker = new RemoteDownloadPicker(profile, fixture.password, std::nullopt,
                                            editor::PickerMode::initialDownload, [](const DownloadSelection &) {},
                                            &window);
    auto *tree = picker->findChild<QListView *>(QStringLiteral("pickerTree"));
    FirstFullPaint paint(*picker, rows);
    tree->viewport()->installEventFilter(&paint);

    QElapsedTimer clock;
    clock.start();
    paint.clock = &clock;
    picker->open();
    std::optional<double> listed;
    QObject::connect(picker->browser(), &RemoteBrowserModel::childrenChanged, picker,
                     [&] { listed = listed.value_or(secondsSince(clock)); });
    QElapsedTimer deadline;
    deadline.start();
    while (!paint.at) {
        if (deadline.elapsed() > 300000)
            throw SystemError(QStringLiteral("the rows never showed"));
        if (picker->browser()->errors().contains(RelativePath()))
            throw SystemError(picker->browser()->errors().at(RelativePath()));
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    Result result;
    result.listed = listed.value_or(*paint.at);
    result.shown = *paint.at - result.listed;

    // Scroll frames: three rows down per step, wrapping at the end, each
    // painted at once.
    QScrollBar *bar = tree->verticalScrollBar();
    const int step = 3 * tree->visualRect(picker->lines()->index(0)).height();
    QElapsedTimer frames;
    frames.start();
    for (int i = 1; i <= kFrames; ++i) {
        bar->setValue(int((qint64(i) * step) % std::max(1, bar->maximum())));
        tree->viewport()->repaint();
    }
    result.frame = secondsSince(frames) / kFrames;
    picker->reject();
    return result;
}

int benchmark()
{
    const std::optional<BenchFixture> fixture = BenchFixture::fromEnvironment();
    if (!fixture)
        return 2;
    QTemporaryDir local;
    const QString localFolder = QFileInfo(local.path()).canonicalFilePath();
    makeFolder(fixture->site + QStringLiteral("/bench-1k"), 1000);
    makeFolder(fixture->site + QStringLiteral("/bench-100k"), 100000);

    const Result small = measure(*fixture, QStringLiteral("/site/bench-1k"), localFolder, 1000);
    const Result large = measure(*fixture, QStringLiteral("/site/bench-100k"), localFolder, 100000);
    std::printf("picker over 1,000 entries:   listed in %.3f s, rows shown %.1f ms later, one scroll frame %.3f ms\n",
                small.listed, small.shown * 1e3, small.frame * 1e3);
    std::printf("picker over 100,000 entries: listed in %.3f s, rows shown %.1f ms later, one scroll frame %.3f ms\n",
                large.listed, large.shown * 1e3, large.frame * 1e3);
    const double ratio = large.frame / small.frame;
    std::printf("scroll frame at 100,000 rows / at 1,000 rows: %.2fx (lazy when at most 1.5x: %s)\n", ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        return benchmark();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Benchmark failed: %s\n", qPrintable(debugDescription(error)));
        return 1;
    }
}
