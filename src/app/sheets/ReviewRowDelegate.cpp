/*
 * Measures, paints and toggles the rows of the review list, reading their content through the
 * roles of ReviewRowModel. sizeHint() and paint() walk the same vertical steps separately, so a
 * change to the spacing, fonts or lines of one has to be made in the other, or text runs into the
 * next row. checkBoxRect() joins painting and input: the box is drawn there and clicks are tested
 * there. A toggle goes to the model's setData(); the delegate keeps no tick of its own.
 */
#include "app/sheets/ReviewRowDelegate.h"

#include "app/sheets/ReviewRowModel.h"
#include "kit/Icons.h"
#include "kit/TextStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

// All distances are in pixels. boxTopExtra moves only the box down against the first text line: in
// a row whose top is at 100 the text starts at 112 and the box at 115.
constexpr int margin = 12;
constexpr int boxTopExtra = 3;
constexpr int lineSpacing = 6;
constexpr int dateSpacing = 18;
constexpr int warningIconGap = 5;

QFont pathFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kit::pixelSize(kit::TextStyle::body));
    return font;
}

// Asks the style for the indicator's size, since it differs between styles; without a widget the
// application's style answers.
QSize boxSize(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    return {style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
            style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget)};
}

int textLeft(const QStyleOptionViewItem &option)
{
    return option.rect.left() + margin + boxSize(option).width() + margin;
}

// The width of the text column in a row rowWidth wide.
int textWidth(const QStyleOptionViewItem &option, int rowWidth)
{
    // Mirrors textLeft(), with a margin and one more pixel kept free on the right. With a 16 pixel
    // box, a row 600 wide gives 600 - 1 - 12 - 16 - 12 - 12 = 547. The lower bound of 1 keeps a
    // very narrow row from giving the wrapping a zero or negative width.
    return std::max(1, rowWidth - 1 - margin - boxSize(option).width() - margin - margin);
}

// The row's width: the list's, whose rows span it.
int rowWidth(const QStyleOptionViewItem &option)
{
    // While the row has no rectangle yet, the viewport's width stands in, because the height
    // depends on where the path wraps.
    if (option.rect.width() > 0)
        return option.rect.width();
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return 600;
}

// The path is shown as stored: broken anywhere to fit the column, never cut.
constexpr int pathFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

// Only the height is measured; left, top and width come back as given. The huge height passed in
// leaves the wrapped text unlimited, and the maximum keeps one line's height for an empty path.
QRect pathRect(const QString &path, int left, int top, int width)
{
    const QRect bounds = QFontMetrics(pathFont()).boundingRect(QRect(left, top, width, 1 << 20), pathFlags, path);
    return QRect(left, top, width, std::max(bounds.height(), QFontMetrics(pathFont()).height()));
}

} // namespace

QRect ReviewRowDelegate::checkBoxRect(const QStyleOptionViewItem &option)
{
    return QRect(QPoint(option.rect.left() + margin, option.rect.top() + margin + boxTopExtra), boxSize(option));
}

QSize ReviewRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics caption(kit::font(kit::TextStyle::caption));
    const int width = rowWidth(option);
    const QRect path = pathRect(index.data(ReviewRowModel::pathRole).toString(), 0, 0, textWidth(option, width));
    // With a path 16 high and captions 14 high, a plain row is 12 + 16 + 6 + 14 + 12 + 1 = 61, and
    // one with the warning is 20 higher, 81.
    int height = margin + path.height() + lineSpacing + caption.height();
    if (index.data(ReviewRowModel::bothChangedRole).toBool())
        height += lineSpacing + caption.height();
    height += margin + 1; // the divider
    return {width, height};
}

void ReviewRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QPalette &palette = option.palette;

    // The fill stops one pixel short of the bottom, leaving that line to the divider. The text
    // colours below don't change with the selection, so the highlight is lightened behind them.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect.adjusted(0, 0, 0, -1), palette.color(QPalette::Highlight).lighter(170));

    QStyleOptionButton box;
    box.rect = checkBoxRect(option);
    box.state = QStyle::State_Enabled
        | (index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On
                                                                                   : QStyle::State_Off);
    if (option.state & QStyle::State_HasFocus)
        box.state |= QStyle::State_HasFocus;
    // The application's palette: the list's own base is transparent.
    box.palette = QApplication::palette(widget);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);

    const int left = textLeft(option);
    // The path wraps as sizeHint() measured it only if both worked with the same row width.
    const int width = textWidth(option, option.rect.width());
    const QColor text = palette.color(QPalette::Text);
    int y = option.rect.top() + margin;

    const QString path = index.data(ReviewRowModel::pathRole).toString();
    const QRect pathArea = pathRect(path, left, y, width);
    painter->setFont(pathFont());
    painter->setPen(text);
    painter->drawText(pathArea, pathFlags, path);
    y += pathArea.height() + lineSpacing;

    const QFont caption = kit::font(kit::TextStyle::caption);
    const QFontMetrics captionMetrics(caption);
    painter->setFont(caption);
    painter->setPen(kit::withAlpha(text, 0.55));
    const QString local = index.data(ReviewRowModel::localDateRole).toString();
    const int localWidth = captionMetrics.horizontalAdvance(local);
    painter->drawText(QRect(left, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, local);
    // The server date follows the measured end of the local one, so it isn't aligned between rows.
    // The width is held at 0 or more when the local date already fills the column.
    painter->drawText(QRect(left + localWidth + dateSpacing, y, std::max(0, width - localWidth - dateSpacing),
                            captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(ReviewRowModel::serverDateRole).toString());
    y += captionMetrics.height() + lineSpacing;

    if (index.data(ReviewRowModel::bothChangedRole).toBool()) {
        const int icon = captionMetrics.height();
        kit::symbolIcon(kit::Symbol::exclamationmarkTriangle, kit::colors::orange).paint(painter, QRect(left, y, icon, icon));
        painter->setPen(kit::colors::orange);
        painter->drawText(QRect(left + icon + warningIconGap, y, width - icon - warningIconGap, icon),
                          Qt::AlignLeft | Qt::AlignVCenter, ReviewRowModel::bothChangedText);
    }

    painter->setPen(kit::withAlpha(text, 0.12));
    // Drawn on the row's last pixel line, the extra 1 in sizeHint(), from the box's left edge to
    // the row's right edge.
    painter->drawLine(option.rect.left() + margin, option.rect.bottom(), option.rect.right(), option.rect.bottom());
    painter->restore();
}

bool ReviewRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // The state is read from the model at the moment of the toggle, so two quick toggles cancel
    // out.
    const auto flip = [&] {
        const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The target is 4 pixels larger than the box on each side: a 16 pixel box takes clicks
        // over 24. A release elsewhere in the row returns false and changes no tick.
        if (mouse->button() == Qt::LeftButton && checkBoxRect(option).adjusted(-4, -4, 4, 4).contains(mouse->position().toPoint()))
            return flip();
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        // A double click on the box is two ticks, not an activation.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Nothing is flipped here; the release that follows does it. Returning true only reports
        // the event as handled.
        return checkBoxRect(option).adjusted(-4, -4, 4, 4).contains(mouse->position().toPoint());
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select)
            return flip();
        return false;
    }
    default: return false;
    }
}

} // namespace corvane
