#pragma once

#include "engine/ProfileStatus.h"
#include "kit/Symbol.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace corvane {

namespace kit {
class SymbolView;
}

// How a profile stands, as one icon: a warning sign when its status failed,
// circling arrows while it runs, a pause sign otherwise, in the colours of
// StatusLook. The arrows turn once every 1.4 seconds while work is in
// progress (one of workingTitles, which the engine defines); a timer
// redraws them then, and no timer runs otherwise. Every turning symbol
// reads the same clock (StatusClock), so all turn in the same phase.
//
// objectName "statusSymbol"; the accessible name is the label.
class StatusSymbol final : public QWidget {
    Q_OBJECT

public:
    struct Look {
        kit::Symbol symbol = kit::Symbol::pauseFill; // as for the default status
        QColor color;
        QString label;
        bool working = false;

        friend bool operator==(const Look &, const Look &) = default;
    };

    // The titles that count as work in progress, compared exactly.
    static const QStringList &workingTitles();
    static bool working(const ProfileStatus &status);
    static Look look(const ProfileStatus &status, bool running);
    // Degrees, clockwise, at a time in seconds since 2001-01-01 UTC.
    static double angleAt(double seconds);

    explicit StatusSymbol(QWidget *parent = nullptr);

    void setStatus(const ProfileStatus &status, bool running);

    const Look &currentLook() const { return m_look; }
    double angle() const;
    // Whether the redraw timer runs: only while working and shown.
    bool turning() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void turn();
    void runTimer();

    kit::SymbolView *m_view;
    QTimer m_timer;
    Look m_look;
};

} // namespace corvane
