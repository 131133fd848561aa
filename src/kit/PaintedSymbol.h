#pragma once

#include "kit/Symbol.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace corvane::kit {

// The symbols the kit draws itself: those whose row in the symbol table has
// a painter.
class PaintedSymbol {
public:
    // Whether the kit draws this symbol itself.
    static bool paints(Symbol symbol);

    // Draws the symbol into box in color (the palette's text colour when
    // invalid). A symbol the kit does not draw paints a dotted circle.
    static void paint(QPainter &painter, const QRectF &box, Symbol symbol, const QColor &color);

    // The symbol as an icon, painted at whatever size it is drawn.
    static QIcon icon(Symbol symbol, const QColor &color = QColor());
};

} // namespace corvane::kit
