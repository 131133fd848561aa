/*
 * Lays out, measures and paints the rows of the activity list, and supplies the read-only label
 * that stands over a row's text while that row has an open editor. Measuring, painting and placing
 * the label all go through layout(), so that the three agree on the text's width. Heights are kept
 * by line id for one width at a time. Nothing here notices a changed text or font, so a caller
 * that changes either has to call forget() or forgetAll().
 */
#include "app/detail/ActivityRowDelegate.h"

#include "app/detail/ActivityListModel.h"
#include "kit/PaintedSymbol.h"
#include "kit/PlainText.h"
#include "kit/TextStyle.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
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
    // With digits of one pitch, times of the same length take the same width, so the texts beside
    // them end at the same edge from row to row.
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

// QRect::right() is left + width - 1, hence the ones added here. In a row 400 wide from 0 with a
// time 40 wide, the symbol column covers 0 to 17, the text 28 to 349 and the time 360 to 399, with
// 10 pixels free on both sides of the text. In a very narrow row the text's right edge is held at
// its left one, so its width never drops below 1.
Layout layout(const QRect &rect, const QString &time)
{
    const QFontMetrics timeMetrics(timeFont());
    const int timeWidth = timeMetrics.horizontalAdvance(time);
    const int top = rect.top() + padding;
    Layout parts;
    parts.symbol = QRect(rect.left(), top, symbolColumn, symbolSize);
    const int textLeft = parts.symbol.right() + 1 + spacing;
    const int textRight = rect.right() - timeWidth - spacing;
    // A row is measured tall enough for its wrapped text: the text takes
    // what the row leaves above its bottom padding and divider.
    parts.text = QRect(QPoint(textLeft, top), QPoint(std::max(textLeft, textRight), rect.bottom() - 1 - padding));
    parts.time = QRect(rect.right() - timeWidth + 1, top, timeWidth, timeMetrics.height());
    return parts;
}

int textHeight(int width, const QString &text)
{
    const QFontMetrics metrics(kit::font(kit::TextStyle::callout));
    // The tall rectangle leaves the wrapped text room to grow downwards; only the height it takes
    // is used. Font and flags have to match those in paint(), or the drawn text would wrap
    // differently from the measured one.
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
    return {width, rowHeight(index, width)};
}

int ActivityRowDelegate::rowHeight(const QModelIndex &index, int width) const
{
    // The kept heights hold for one width only, so a call with another width drops them all.
    if (width != m_width) {
        m_heights.clear();
        m_width = width;
    }
    // The key is the line's id and not its row number: lines inserted on top shift the rows, but
    // the heights already kept stay right.
    const QUuid line = index.data(ActivityListModel::idRole).toUuid();
    const auto kept = m_heights.constFind(line);
    if (kept != m_heights.cend())
        return *kept;
    // The rectangle has no height yet, so only the widths of these parts and the time's own height
    // mean anything here.
    const Layout parts = layout(QRect(0, 0, width, 0), index.data(ActivityListModel::timeRole).toString());
    const int content = std::max({symbolSize, parts.time.height(),
                                  textHeight(parts.text.width(), index.data(Qt::DisplayRole).toString())});
    // With a text 17 high and a time 14 high, the content is max(15, 14, 17) = 17 and the row 11 +
    // 17 + 11 + 1 = 40. In paint(), layout() then gives the text those same 17 pixels back.
    const int height = padding + content + padding + 1; // and the divider
    m_heights.insert(line, height);
    return height;
}

void ActivityRowDelegate::forget(const QUuid &line)
{
    m_heights.remove(line);
}

void ActivityRowDelegate::forgetAll()
{
    m_heights.clear();
}

void ActivityRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view goes on to other rows with the same painter, so the hint, font and pen set here are
    // undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &palette = option.palette;
    const QString time = index.data(ActivityListModel::timeRole).toString();
    const Layout parts = layout(option.rect, time);
    const QString text = index.data(Qt::DisplayRole).toString();

    // Centres the symbol in its column: (18 - 15) / 2 leaves 1.5 pixels on each side.
    const QRectF box(parts.symbol.left() + (symbolColumn - symbolSize) / 2.0, parts.symbol.top(), symbolSize,
                     symbolSize);
    kit::PaintedSymbol::paint(*painter, box, index.data(ActivityListModel::symbolRole).value<kit::Symbol>(),
                              index.data(ActivityListModel::colorRole).value<QColor>());

    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // While the label is open it shows the text itself; drawing it here too would put the same
    // text there twice.
    if (!view || !view->isPersistentEditorOpen(index)) {
        painter->setFont(kit::font(kit::TextStyle::callout));
        painter->setPen(kit::toneColor(palette, kit::Tone::primary));
        painter->drawText(parts.text, textFlags, text);
    }

    painter->setFont(timeFont());
    painter->setPen(kit::toneColor(palette, kit::Tone::tertiary));
    painter->drawText(parts.time, Qt::AlignLeft | Qt::AlignTop, time);

    // The divider, the row's last pixel line, filled as a rectangle: the same
    // pixels as a one-pixel line, without stroking it pixel by pixel.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      kit::toneColor(palette, kit::Tone::quaternary));
    painter->restore();
}

QWidget *ActivityRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &) const
{
    QLabel *text = kit::plainLabel(QString(), kit::TextStyle::callout, kit::Tone::primary,
                                   kit::LabelOption::selectable | kit::LabelOption::wraps, parent);
    text->setObjectName(QStringLiteral("activityLineText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without margins or indent the label's text fills exactly the rectangle from layout(), so it
    // keeps its place and line breaks when the label opens.
    text->setContentsMargins(0, 0, 0, 0);
    text->setMargin(0);
    text->setIndent(0);
    return text;
}

void ActivityRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *text = qobject_cast<QLabel *>(editor))
        text->setText(index.data(Qt::DisplayRole).toString());
}

void ActivityRowDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Read-only: the line stays as it was logged.
}

void ActivityRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    // Uses the text part of the same layout as paint(), so the label leaves the symbol, the time
    // and the divider uncovered.
    editor->setGeometry(layout(option.rect, index.data(ActivityListModel::timeRole).toString()).text);
}

} // namespace corvane
