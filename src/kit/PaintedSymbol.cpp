/*
 * Draws a symbol through the painter function in its table row, once the square, colour and pen
 * width are settled.
 */
#include "kit/PaintedSymbol.h"

#include "kit/SymbolIconEngine.h"
#include "kit/SymbolPainters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace corvane::kit {

namespace {

// A square of side s centred in box.
QRectF centredSquare(const QRectF &box)
{
    // A 40 by 16 box gives a 16 by 16 square, 12 in from the left.
    const qreal side = std::min(box.width(), box.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(box.center());
    return square;
}

} // namespace

bool PaintedSymbol::paints(Symbol symbol)
{
    return symbolRow(symbol).painter != nullptr;
}

void PaintedSymbol::paint(QPainter &painter, const QRectF &box, Symbol symbol, const QColor &given)
{
    const QColor color = given.isValid() ? given : QGuiApplication::palette().color(QPalette::WindowText);
    const QRectF s = centredSquare(box);
    // The pen scales with the square down to a floor of 1.2: a 16 square gives 1.36, a 12 square
    // 1.2 instead of 1.02.
    const qreal line = std::max(1.2, s.width() * 0.085);
    // A themed symbol's painter is null and must not be called.
    const SymbolPainter draw = paints(symbol) ? symbolRow(symbol).painter : painters::circleDotted;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, s, color, line);
    painter.restore();
}

QIcon PaintedSymbol::icon(Symbol symbol, const QColor &color)
{
    return SymbolIconEngine::painted(symbol, color);
}

} // namespace corvane::kit
