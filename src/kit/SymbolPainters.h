#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The marks the kit paints itself, each one a SymbolPainter of the symbol
// table: the marks whose colour carries meaning (status, activity, success,
// error) and a few plain shapes that no icon theme has in the same form.
namespace corvane::kit::painters {

void circleFill(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
// Also what stands in for a symbol that cannot be drawn.
void circleDotted(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void exclamationmarkCircle(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void exclamationmarkCircleFill(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void checkmarkCircleFill(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void circlingArrows(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void arrowUpCircle(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void plusCircle(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void pauseFill(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void playFill(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void chevronRight(QPainter &painter, const QRectF &square, const QColor &color, qreal line);
void chevronDown(QPainter &painter, const QRectF &square, const QColor &color, qreal line);

} // namespace corvane::kit::painters
