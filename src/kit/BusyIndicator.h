#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>

class QPainter;

namespace corvane::kit {

// The turning ring's spokes, one a step, and the time of a step.
constexpr int busySteps = 12;
constexpr std::chrono::milliseconds busyStepTime(80);

// Paints the ring in the square box at the given step: the spoke of the
// step darkest in the ink, the ones behind it fading, each stroke as wide
// as the pen width.
void paintBusyRing(QPainter &painter, const QRectF &box, int step, const QColor &ink, qreal penWidth);

// The small turning ring that stands for "working" beside a text such as
// "Connecting…" or "Testing…". It turns only while it is shown.
class BusyIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(int pixelSize = 14, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_pixelSize;
    int m_step = 0;
    QTimer m_timer;
};

} // namespace corvane::kit
