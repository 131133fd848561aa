/*
 * Measures and paints log rows straight from the model's roles, without a widget per row. sizeHint
 * and paint both take their columns from layout and their text height from textHeight, so the
 * space reserved matches what is drawn as long as both get the same width. A change to fonts,
 * flags or gaps has to go through these shared helpers, or text could be cut off.
 */
#include "app/ActivityRowDelegate.h"

#include "app/ActivityListModel.h"
#include "kit/PaintedSymbol.h"
#include "kit/TextStyle.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace corvane {

namespace {

constexpr int padding = 11;
constexpr int spacing = 10;
constexpr int symbolColumn = 18;
constexpr int symbolSize = 15;
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont timeFont()
{
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(kit::pixelSize(kit::TextStyle::caption));
    return digits;
}

// The parts of a row inside rect.
struct Layout {
    QRect symbol;
    QRect text;
    QRect time;
};

// Places the columns from both edges and gives the text what is left. In a row 300 wide with a
// time 40 wide, the symbol column covers 0 to 17, the text 28 to 249 and the time 260 to 299.
// QRect::right() is the last pixel inside, hence the + 1 terms. The text's height stays 0 for the
// caller to work out.
Layout layout(const QRect &rect, const QString &time)
{
    const QFontMetrics timeMetrics(timeFont());
    const int timeWidth = timeMetrics.horizontalAdvance(time);
    const int top = rect.top() + padding;
    Layout parts;
    parts.symbol = QRect(rect.left(), top, symbolColumn, symbolSize);
    const int textLeft = parts.symbol.right() + 1 + spacing;
    const int textRight = rect.right() - timeWidth - spacing;
    // In a very narrow row the two sides cross; the text then keeps a width of 1 instead of a
    // negative one.
    parts.text = QRect(textLeft, top, std::max(1, textRight - textLeft + 1), 0);
    parts.time = QRect(rect.right() - timeWidth + 1, top, timeWidth, timeMetrics.height());
    return parts;
}

int textHeight(int width, const QString &text)
{
    const QFontMetrics metrics(kit::font(kit::TextStyle::callout));
    // The rectangle is made far taller than a text needs, so that the width alone decides the
    // wrapping.
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), textFlags, text).height();
}

} // namespace

QSize ActivityRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The list lays its rows out at its own width: the rows wrap to it.
    int width = option.rect.width();
    if (width <= 0) {
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        width = view ? view->viewport()->width() : 600;
    }
    const Layout parts = layout(QRect(0, 0, width, 0), index.data(ActivityListModel::timeRole).toString());
    // The tallest part sets the height: with a 15 pixel symbol, a time of 14 and a text of 34, the
    // row is 11 + 34 + 11 + 1 = 57.
    const int content = std::max({symbolSize, parts.time.height(),
                                  textHeight(parts.text.width(), index.data(Qt::DisplayRole).toString())});
    return {width, padding + content + padding + 1}; // and the divider
}

void ActivityRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &palette = option.palette;
    const QString time = index.data(ActivityListModel::timeRole).toString();
    Layout parts = layout(option.rect, time);
    const QString text = index.data(Qt::DisplayRole).toString();
    // drawText clips to its rectangle, so the zero height from layout has to be replaced first.
    parts.text.setHeight(textHeight(parts.text.width(), text));

    // Centres the 15 pixel symbol in its 18 pixel column, 1.5 on each side, which is why the box
    // has fractional coordinates.
    const QRectF box(parts.symbol.left() + (symbolColumn - symbolSize) / 2.0, parts.symbol.top(), symbolSize,
                     symbolSize);
    kit::PaintedSymbol::paint(*painter, box, index.data(ActivityListModel::symbolRole).value<kit::Symbol>(),
                              index.data(ActivityListModel::colorRole).value<QColor>());

    painter->setFont(kit::font(kit::TextStyle::callout));
    painter->setPen(kit::toneColor(palette, kit::Tone::primary));
    painter->drawText(parts.text, textFlags, text);

    painter->setFont(timeFont());
    painter->setPen(kit::toneColor(palette, kit::Tone::tertiary));
    painter->drawText(parts.time, Qt::AlignLeft | Qt::AlignTop, time);

    // Without antialiasing the divider stays a sharp line on the row's bottom pixel, the one
    // sizeHint adds for it.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(kit::toneColor(palette, kit::Tone::quaternary));
    painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    painter->restore();
}

} // namespace corvane
