#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace corvane::kit {

// The symbols the kit draws itself: the marks whose colour carries meaning
// (status, activity, success, error) and a few plain shapes that no icon
// theme has in the same form.
class PaintedSymbol {
public:
    // Whether the kit draws this symbol itself.
    static bool paints(const QString &symbol);

    // Draws the symbol into box in color (the palette's text colour when
    // invalid). A symbol the kit does not draw paints a dotted circle.
    static void paint(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &color);

    // The symbol as an icon, painted at whatever size it is drawn.
    static QIcon icon(const QString &symbol, const QColor &color = QColor());
};

} // namespace corvane::kit
