/*
 * Holds the drawing functions behind the painted symbols; the exported ones share one signature,
 * so that the symbol table can point at them. Positions are fractions of the square, so the marks
 * scale with it, and y grows downwards. The functions leave the painter's pen and brush changed
 * and rely on the caller to save and restore them. The order of helper calls matters for the same
 * reason: a pen set before a helper is lost after it.
 */
#include "kit/SymbolPainters.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <cmath>

namespace corvane::kit::painters {

namespace {

void strokeCircle(QPainter &painter, const QRectF &square, const QColor &color, qreal width)
{
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so half its width comes off each side. With a pen of 2 in a 24
    // square the ellipse is 22 across and the ink spans exactly 24.
    const qreal inset = width / 2;
    painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
}

void filledCircle(QPainter &painter, const QRectF &square, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(square);
}

void exclamation(QPainter &painter, const QRectF &s, const QColor &color, qreal width)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    const qreal x = s.center().x();
    // The round cap lengthens the stem by half the width. In a 100 square with width 10 it ends at
    // 61 and the dot begins at 66.5, which keeps them apart.
    painter.drawLine(QPointF(x, s.top() + s.height() * 0.25), QPointF(x, s.top() + s.height() * 0.56));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(x, s.top() + s.height() * 0.73), width * 0.65, width * 0.65);
}

// One arrow head at tip, pointing along angle (radians, screen coordinates).
void arrowHead(QPainter &painter, QPointF tip, qreal angle, qreal size, const QColor &color)
{
    QPainterPath head;
    head.moveTo(tip);
    // The back corners lie size away from the tip, 0.5 radian to either side of straight back. For
    // angle 0 and size 10 they are about 8.8 left of the tip and 4.8 above and below it.
    head.lineTo(tip - QPointF(std::cos(angle - 0.5) * size, std::sin(angle - 0.5) * size));
    head.lineTo(tip - QPointF(std::cos(angle + 0.5) * size, std::sin(angle + 0.5) * size));
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(head);
}

// The circle's outline and the pen of the mark drawn inside it.
void outlinedMark(QPainter &painter, const QRectF &s, const QColor &color, qreal line)
{
    strokeCircle(painter, s, color, line);
    // Set after the circle, because strokeCircle() installs its own pen; the caller draws its mark
    // with this one.
    painter.setPen(QPen(color, line * 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void chevron(QPainter &painter, const QRectF &s, const QColor &color, bool down)
{
    // The floor of 1.5 takes effect in squares narrower than 12.5.
    const qreal width = std::max(1.5, s.width() * 0.12);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF c = s.center();
    // In a 100 square a is 20, and the downward form runs (22, 38), (50, 66), (78, 38). The
    // rightward form swaps the x and y offsets.
    const qreal a = s.width() * 0.2;
    QPolygonF line;
    if (down)
        line << QPointF(c.x() - a * 1.4, c.y() - a * 0.6) << QPointF(c.x(), c.y() + a * 0.8)
             << QPointF(c.x() + a * 1.4, c.y() - a * 0.6);
    else
        line << QPointF(c.x() - a * 0.6, c.y() - a * 1.4) << QPointF(c.x() + a * 0.8, c.y())
             << QPointF(c.x() - a * 0.6, c.y() + a * 1.4);
    painter.drawPolyline(line);
}

} // namespace

void circleFill(QPainter &painter, const QRectF &s, const QColor &color, qreal)
{
    filledCircle(painter, s, color);
}

void circleDotted(QPainter &painter, const QRectF &s, const QColor &color, qreal line)
{
    QPen dots(color, line, Qt::DotLine, Qt::RoundCap);
    painter.setPen(dots);
    painter.setBrush(Qt::NoBrush);
    // Inset by a whole line width, not half, so this ring is slightly smaller than the one
    // strokeCircle() draws.
    painter.drawEllipse(s.adjusted(line, line, -line, -line));
}

void exclamationmarkCircle(QPainter &painter, const QRectF &s, const QColor &color, qreal line)
{
    strokeCircle(painter, s, color, line);
    exclamation(painter, s, color, line * 1.2);
}

void exclamationmarkCircleFill(QPainter &painter, const QRectF &s, const QColor &color, qreal line)
{
    filledCircle(painter, s, color);
    // White, since a mark in color would vanish on the disc.
    exclamation(painter, s, Qt::white, line * 1.3);
}

void checkmarkCircleFill(QPainter &painter, const QRectF &s, const QColor &color, qreal line)
{
    filledCircle(painter, s, color);
    painter.setPen(QPen(Qt::white, line * 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // In a 100 square the tick runs (28, 52), (44, 68), (72, 36).
    painter.drawPolyline(QPolygonF{QPointF(s.left() + s.width() * 0.28, s.top() + s.height() * 0.52),
                                   QPointF(s.left() + s.width() * 0.44, s.top() + s.height() * 0.68),
                                   QPointF(s.left() + s.width() * 0.72, s.top() + s.height() * 0.36)});
}

void circlingArrows(QPainter &painter, const QRectF &s, const QColor &color, qreal)
{
    const qreal width = std::max(1.5, s.width() * 0.1);
    // The inset leaves room for the arrow heads, which are wider than the ring's stroke.
    const QRectF ring = s.adjusted(s.width() * 0.14, s.height() * 0.14, -s.width() * 0.14, -s.height() * 0.14);
    const qreal radius = ring.width() / 2;
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // Two arcs of 130 degrees, each ending in a head, turning clockwise.
    for (const int start : {200, 20}) {
        // Set again for each arc, because arrowHead() leaves the painter without a pen.
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
        // drawArc() takes sixteenths of a degree, anticlockwise from three o'clock, so a negative
        // span turns clockwise. The arcs run from 200 to 70 and from 20 to -110 degrees, leaving
        // two gaps of 50.
        painter.drawArc(ring, start * 16, -130 * 16);
        const qreal end = qDegreesToRadians(double(start - 130));
        // The sine is subtracted because arc angles rise upwards while y grows downwards. In a 100
        // square the first arc, ending at 70 degrees, gives about (62.3, 16.2).
        const QPointF tip(ring.center().x() + radius * std::cos(end), ring.center().y() - radius * std::sin(end));
        // The tangent of a clockwise turn on screen.
        const qreal tangent = std::atan2(std::cos(end), std::sin(end));
        // The head is pushed 0.8 of the pen width past the arc's end, yet reaches about 2.1 widths
        // back, so it covers the flat cut of the stroke.
        arrowHead(painter, tip + QPointF(std::cos(tangent), std::sin(tangent)) * width * 0.8, tangent,
                  width * 2.4, color);
    }
}

void arrowUpCircle(QPainter &painter, const QRectF &s, const QColor &color, qreal line)
{
    outlinedMark(painter, s, color, line);
    const QPointF c = s.center();
    const qreal a = s.width() * 0.24;
    painter.drawLine(QPointF(c.x(), c.y() + a), QPointF(c.x(), c.y() - a));
    // The middle point is the shaft's upper end, so the head and the shaft meet there.
    painter.drawPolyline(QPolygonF{QPointF(c.x() - a * 0.75, c.y() - a * 0.2), QPointF(c.x(), c.y() - a),
                                   QPointF(c.x() + a * 0.75, c.y() - a * 0.2)});
}

void plusCircle(QPainter &painter, const QRectF &s, const QColor &color, qreal line)
{
    outlinedMark(painter, s, color, line);
    const QPointF c = s.center();
    const qreal a = s.width() * 0.24;
    painter.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
}

void pauseFill(QPainter &painter, const QRectF &s, const QColor &color, qreal)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // In a 100 square the bars span 20 to 44 and 56 to 80, with a gap of 12.
    const qreal w = s.width() * 0.24;
    const qreal r = w * 0.3;
    painter.drawRoundedRect(QRectF(s.left() + s.width() * 0.2, s.top() + s.height() * 0.14, w, s.height() * 0.72), r, r);
    painter.drawRoundedRect(QRectF(s.right() - s.width() * 0.2 - w, s.top() + s.height() * 0.14, w, s.height() * 0.72), r, r);
}

void playFill(QPainter &painter, const QRectF &s, const QColor &color, qreal)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The left margin is twice the right one, 24 against 12 in a 100 square, which brings the
    // triangle's centre of area to about 45, near the middle.
    painter.drawPolygon(QPolygonF{QPointF(s.left() + s.width() * 0.24, s.top() + s.height() * 0.12),
                                  QPointF(s.right() - s.width() * 0.12, s.center().y()),
                                  QPointF(s.left() + s.width() * 0.24, s.bottom() - s.height() * 0.12)});
}

void chevronRight(QPainter &painter, const QRectF &s, const QColor &color, qreal)
{
    chevron(painter, s, color, false);
}

void chevronDown(QPainter &painter, const QRectF &s, const QColor &color, qreal)
{
    chevron(painter, s, color, true);
}

} // namespace corvane::kit::painters
