/*
 * Helpers for programs that take screenshots: they pick the output folder, let the event loop run
 * until a window is ready, and save the window's part of the screen as a PNG.
 */
#include "ScreenSupport.h"

#include "EventWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace corvane::screens {

QString outputFolder(const QStringList &arguments)
{
    // Argument 0 is the program's own name, so the folder is argument 1.
    const QString folder = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("docs/screenshots");
    QDir().mkpath(folder);
    return folder;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return test::waitFor(timeoutMs / 1000.0, done);
}

bool shoot(const QWidget &window, const QString &folder, const QString &name, int margin)
{
    settle();
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // The margin widens the frame on all four sides, and the cut keeps it on the screen: on a
    // screen starting at 0, a window at x = 10 with margin 20 is taken from 0, not -10.
    const QRect frame = window.frameGeometry().adjusted(-margin, -margin, margin, margin)
                            .intersected(screen->geometry());
    // Window 0 stands for the whole screen, so the picture includes the title bar and whatever
    // shows in the margin.
    const QPixmap picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "Could not save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace corvane::screens
