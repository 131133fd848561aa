/*
 * Turns a status into a Look with static functions, hands its symbol and colour to the view, and
 * rotates the view while work is in progress. Each frame takes its angle from StatusClock instead
 * of adding a step, so late frames do not slow the turn. runTimer decides from the look and the
 * visibility whether frames are needed.
 */
#include "app/detail/StatusSymbol.h"

#include "app/detail/StatusClock.h"
#include "app/detail/StatusLook.h"
#include "engine/StatusTexts.h"
#include "kit/SymbolView.h"

#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

constexpr double turnSeconds = 1.4;
constexpr int symbolPixels = 20;
constexpr int frameMilliseconds = 33; // at most 30 redraws a second

} // namespace

const QStringList &StatusSymbol::workingTitles()
{
    static const QStringList titles{statusTitles::checkingServer, statusTitles::downloading, statusTitles::uploading,
                                    statusTitles::downloadingServerChanges};
    return titles;
}

bool StatusSymbol::working(const ProfileStatus &status)
{
    // The title alone is not enough: a failed or inactive status may still carry a working title.
    return status.active && !status.failed && workingTitles().contains(status.title);
}

StatusSymbol::Look StatusSymbol::look(const ProfileStatus &status, bool running)
{
    Look look;
    look.working = working(status);
    look.label = look.working ? QStringLiteral("Sync in progress") : status.title;
    const StatusLook colours = StatusLook::of(status, running);
    look.symbol = colours.symbol;
    look.color = colours.symbolColor;
    return look;
}

double StatusSymbol::angleAt(double seconds)
{
    const double phase = std::fmod(seconds, turnSeconds);
    // fmod keeps the sign of its first argument, so times before 2001 need the shift. 0.35 s gives
    // 90 degrees; -0.35 s becomes 1.05 s and gives 270.
    return (phase < 0 ? phase + turnSeconds : phase) / turnSeconds * 360.0;
}

StatusSymbol::StatusSymbol(QWidget *parent)
    : QWidget(parent), m_view(new kit::SymbolView(std::nullopt, symbolPixels, this))
{
    setObjectName(QStringLiteral("statusSymbol"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 0, Qt::AlignCenter);
    m_timer.setInterval(frameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &StatusSymbol::turn);
}

void StatusSymbol::setStatus(const ProfileStatus &status, bool running)
{
    m_look = look(status, running);
    m_view->setSymbol(m_look.symbol);
    m_view->setColor(m_look.color);
    setAccessibleName(m_look.label);
    // runTimer reads m_look, so the look must be stored first. The direct turn then sets the angle
    // without waiting for a tick, and puts it back to 0 when work has ended and no tick will
    // follow.
    runTimer();
    turn();
}

void StatusSymbol::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    runTimer();
    turn();
}

void StatusSymbol::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void StatusSymbol::runTimer()
{
    if (m_look.working && isVisible()) {
        // Starting an active QTimer restarts its interval, so frequent status updates could keep
        // putting off the next frame.
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

double StatusSymbol::angle() const
{
    return m_view->angle();
}

void StatusSymbol::turn()
{
    m_view->setAngle(m_look.working ? angleAt(StatusClock::now()) : 0.0);
}

} // namespace corvane
