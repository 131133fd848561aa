#include "kit/PaintedSymbol.h"

#include "kit/SymbolIconEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QSet>

#include <cmath>

namespace corvane::kit {

namespace {

const QSet<QString> &paintedSymbols()
{
    static const QSet<QString> symbols{
        QStringLiteral("circle.fill"),
        QStringLiteral("circle.dotted"),
        QStringLiteral("exclamationmark.circle"),
        QStringLiteral("exclamationmark.circle.fill"),
        QStringLiteral("checkmark.circle.fill"),
        QStringLiteral("arrow.triangle.2.circlepath"),
        QStringLiteral("arrow.up.circle"),
        QStringLiteral("plus.circle"),
        QStringLiteral("pause.fill"),
        QStringLiteral("play.fill"),
        QStringLiteral("chevron.right"),
        QStringLiteral("chevron.down"),
    };
    return symbols;
}

// A square of side s centred in box.
QRectF centredSquare(const QRectF &box)
{
    const qreal side = std::min(box.width(), box.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(box.center());
    return square;
}

void strokeCircle(QPainter &painter, const QRectF &square, const QColor &color, qreal width)
{
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
}

void exclamation(QPainter &painter, const QRectF &s, const QColor &color, qreal width)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    const qreal x = s.center().x();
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
    head.lineTo(tip - QPointF(std::cos(angle - 0.5) * size, std::sin(angle - 0.5) * size));
    head.lineTo(tip - QPointF(std::cos(angle + 0.5) * size, std::sin(angle + 0.5) * size));
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(head);
}

void circlingArrows(QPainter &painter, const QRectF &s, const QColor &color)
{
    const qreal width = std::max(1.5, s.width() * 0.1);
    const QRectF ring = s.adjusted(s.width() * 0.14, s.height() * 0.14, -s.width() * 0.14, -s.height() * 0.14);
    const qreal radius = ring.width() / 2;
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // Two arcs of 130 degrees, each ending in a head, turning clockwise.
    for (const int start : {200, 20}) {
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, start * 16, -130 * 16);
        const qreal end = qDegreesToRadians(double(start - 130));
        const QPointF tip(ring.center().x() + radius * std::cos(end), ring.center().y() - radius * std::sin(end));
        // The tangent of a clockwise turn on screen.
        const qreal tangent = std::atan2(std::cos(end), std::sin(end));
        arrowHead(painter, tip + QPointF(std::cos(tangent), std::sin(tangent)) * width * 0.8, tangent,
                  width * 2.4, color);
    }
}

void chevron(QPainter &painter, const QRectF &s, const QColor &color, bool down)
{
    const qreal width = std::max(1.5, s.width() * 0.12);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF c = s.center();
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

bool PaintedSymbol::paints(const QString &symbol)
{
    return paintedSymbols().contains(symbol);
}

void PaintedSymbol::paint(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &given)
{
    const QColor color = given.isValid() ? given : QGuiApplication::palette().color(QPalette::WindowText);
    const QRectF s = centredSquare(box);
    const qreal line = std::max(1.2, s.width() * 0.085);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    if (symbol == QLatin1String("circle.fill")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(s);
    } else if (symbol == QLatin1String("exclamationmark.circle")) {
        strokeCircle(painter, s, color, line);
        exclamation(painter, s, color, line * 1.2);
    } else if (symbol == QLatin1String("exclamationmark.circle.fill")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(s);
        exclamation(painter, s, Qt::white, line * 1.3);
    } else if (symbol == QLatin1String("checkmark.circle.fill")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(s);
        painter.setPen(QPen(Qt::white, line * 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF{QPointF(s.left() + s.width() * 0.28, s.top() + s.height() * 0.52),
                                       QPointF(s.left() + s.width() * 0.44, s.top() + s.height() * 0.68),
                                       QPointF(s.left() + s.width() * 0.72, s.top() + s.height() * 0.36)});
    } else if (symbol == QLatin1String("arrow.triangle.2.circlepath")) {
        circlingArrows(painter, s, color);
    } else if (symbol == QLatin1String("arrow.up.circle") || symbol == QLatin1String("plus.circle")) {
        strokeCircle(painter, s, color, line);
        painter.setPen(QPen(color, line * 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = s.center();
        const qreal a = s.width() * 0.24;
        if (symbol == QLatin1String("plus.circle")) {
            painter.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
            painter.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
        } else {
            painter.drawLine(QPointF(c.x(), c.y() + a), QPointF(c.x(), c.y() - a));
            painter.drawPolyline(QPolygonF{QPointF(c.x() - a * 0.75, c.y() - a * 0.2), QPointF(c.x(), c.y() - a),
                                           QPointF(c.x() + a * 0.75, c.y() - a * 0.2)});
        }
    } else if (symbol == QLatin1String("pause.fill")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const qreal w = s.width() * 0.24;
        const qreal r = w * 0.3;
        painter.drawRoundedRect(QRectF(s.left() + s.width() * 0.2, s.top() + s.height() * 0.14, w, s.height() * 0.72), r, r);
        painter.drawRoundedRect(QRectF(s.right() - s.width() * 0.2 - w, s.top() + s.height() * 0.14, w, s.height() * 0.72), r, r);
    } else if (symbol == QLatin1String("play.fill")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF{QPointF(s.left() + s.width() * 0.24, s.top() + s.height() * 0.12),
                                      QPointF(s.right() - s.width() * 0.12, s.center().y()),
                                      QPointF(s.left() + s.width() * 0.24, s.bottom() - s.height() * 0.12)});
    } else if (symbol == QLatin1String("chevron.right") || symbol == QLatin1String("chevron.down")) {
        chevron(painter, s, color, symbol == QLatin1String("chevron.down"));
    } else {
        QPen dots(color, line, Qt::DotLine, Qt::RoundCap);
        painter.setPen(dots);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(s.adjusted(line, line, -line, -line));
    }
    painter.restore();
}

QIcon PaintedSymbol::icon(const QString &symbol, const QColor &color)
{
    return SymbolIconEngine::painted(symbol, color);
}

} // namespace corvane::kit
