#include "app/window/SidebarRowDelegate.h"

#include "app/window/SidebarModel.h"
#include "kit/PlainText.h"
#include "kit/SymbolView.h"
#include "kit/TextStyle.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace corvane {

namespace {

constexpr int paddingX = 12;
constexpr int paddingY = 7;
constexpr int spacing = 10;
constexpr int lineSpacing = 3;
constexpr int dotSize = 6;

int folderSize()
{
    return kit::pixelSize(kit::TextStyle::title3) + 3;
}

// The height of the text's lines in font, as a label showing it is tall;
// an empty text as tall as one line.
int textHeight(const QFont &font, const QString &text)
{
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text.isEmpty() ? QStringLiteral(" ") : text)
        .height();
}

// One line drawn as a plain label draws it: aligned after the direction of
// its own text, centred in height.
void drawLine(QPainter &painter, const QRect &place, const QString &text, const QFont &font, const QColor &color)
{
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter))
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(place, flags, text);
}

} // namespace

QFont SidebarRowDelegate::nameFont()
{
    return kit::font(kit::TextStyle::body, kit::Weight::medium);
}

QFont SidebarRowDelegate::titleFont()
{
    return kit::font(kit::TextStyle::caption);
}

QString SidebarRowDelegate::shownName(const QString &name, int width)
{
    return kit::elidedLine(name, nameFont(), width);
}

SidebarRowDelegate::Parts SidebarRowDelegate::parts(const QRect &rowRect, const QString &title)
{
    const QRect inner = rowRect.adjusted(inset + paddingX, paddingY, -inset - paddingX, -paddingY);
    const int folder = folderSize();
    Parts at;
    at.folder = QRect(inner.left(), inner.top() + (inner.height() - folder) / 2, folder, folder);
    at.dot = QRect(inner.right() + 1 - dotSize, inner.top() + (inner.height() - dotSize) / 2, dotSize, dotSize);
    const int left = at.folder.right() + 1 + spacing;
    const int width = std::max(0, at.dot.left() - spacing - left);
    const int titleHeight = textHeight(titleFont(), title);
    at.title = QRect(left, inner.bottom() + 1 - titleHeight, width, titleHeight);
    at.name = QRect(left, inner.top(), width, std::max(0, at.title.top() - lineSpacing - inner.top()));
    return at;
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Each line as tall as its text, so that no descender is cut.
    const int height = paddingY + textHeight(nameFont(), kit::oneLine(index.data(SidebarModel::nameRole).toString()))
        + lineSpacing + textHeight(titleFont(), index.data(SidebarModel::statusTitleRole).toString()) + paddingY;
    return {paddingX + folderSize() + spacing + spacing + dotSize + paddingX, height};
}

void SidebarRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style's panel of the item: its selection and focus; the model
    // gives it no text or icon to draw.
    QStyledItemDelegate::paint(painter, option, index);

    const QString name = index.data(SidebarModel::nameRole).toString();
    const QString title = index.data(SidebarModel::statusTitleRole).toString();
    const Parts at = parts(option.rect, title);
    painter->save();
    kit::paintSymbol(*painter, at.folder, kit::Symbol::folderFill, kit::colors::teal, folderSize());
    drawLine(*painter, at.name, shownName(name, at.name.width()), nameFont(),
             kit::toneColor(option.palette, kit::Tone::primary));
    drawLine(*painter, at.title, title, titleFont(), kit::toneColor(option.palette, kit::Tone::secondary));
    kit::paintSymbol(*painter, at.dot, kit::Symbol::circleFill,
                     index.data(SidebarModel::dotColorRole).value<QColor>(), dotSize);
    painter->restore();
}

bool SidebarRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The whole name over the name, when it is cut there.
    const QRect place = parts(option.rect, index.data(SidebarModel::statusTitleRole).toString()).name;
    const QString line = kit::oneLine(index.data(SidebarModel::nameRole).toString());
    QString tip;
    if (place.contains(event->pos()) && shownName(line, place.width()) != line)
        tip = kit::plainTip(line);
    QToolTip::showText(event->globalPos(), tip, view->viewport(), place);
    event->setAccepted(!tip.isEmpty());
    return event->isAccepted();
}

} // namespace corvane
