/*
 * Caps a window's wanted width and height to the available area of one screen.
 */
#include "kit/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace corvane::kit {

namespace {
// Room left for the window manager's title bar and frame.
constexpr int frameAllowance = 48;
} // namespace

QSize fittedToScreen(const QWidget *window, QSize wanted)
{
    // With a parent, the parent's top-level window decides the screen.
    const QWidget *anchor = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    const QRect available = screen->availableGeometry();
    // With 1366 by 768 available, a wanted 900 by 770 becomes 900 by 720.
    return QSize(std::min(wanted.width(), available.width()),
                 std::min(wanted.height(), available.height() - frameAllowance));
}

} // namespace corvane::kit
