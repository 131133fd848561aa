/*
 * Paints the picker's lines, gives each its height and turns mouse clicks on a row's controls into
 * actions. Everything it shows is read from the index through the list model's roles, and kindOf()
 * decides which way a line goes; error lines only get their height here. The static rectangle
 * functions place the controls from left to right, each starting from the one before, and both
 * painting and hit testing use them, so a control is clicked where it is drawn. A click on the box
 * goes to the model through pressCheckBox(), while one on the disclosure is emitted as a signal.
 */
#include "editor/widgets/PickerRowDelegate.h"

#include "editor/widgets/PickerErrorLine.h"
#include "editor/widgets/PickerListModel.h"
#include "kit/BusyIndicator.h"
#include "kit/Icons.h"
#include "kit/PaintedSymbol.h"
#include "kit/TextStyle.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

using Kind = PickerListModel::Kind;

// In a row starting at x = 0 with depth 0, these put the disclosure at 8, the check box at 8 + 14
// + 9 = 31, the icon at 56 and the name at 81.
constexpr int padding = 8;
constexpr int gap = 9;
constexpr int disclosureWidth = 14;
constexpr int controlHeight = 20;
constexpr int boxSize = 16;
constexpr int iconSize = 16;
// Where the loading and empty-folder lines begin, beyond their folder's indent.
constexpr int noteIndent = 32;
constexpr int noteHeight = 32;
constexpr int rootEmptyHeight = 56;
// The turning ring before "Loading…", and the space after it.
constexpr int spinnerSize = 12;
constexpr int spinnerGap = 6;
constexpr qreal spinnerPen = 1.6;

Kind kindOf(const QModelIndex &index)
{
    return index.data(PickerListModel::KindRole).value<Kind>();
}

// Shifts by one indentStep per level; every control of the row is placed from here, so a whole row
// moves together.
int rowLeft(const QRect &rowRect, int depth)
{
    return rowRect.left() + depth * PickerRowDelegate::indentStep + padding;
}

void paintCheckBox(QPainter &painter, const QRectF &box, Qt::CheckState state, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for half the outline's pen width, so the antialiased edge stays inside
    // the box. A 16 pixel box gives a 14 pixel square.
    const QRectF square = box.adjusted(1, 1, -1, -1);
    QPainterPath outline;
    outline.addRoundedRect(square, 3.5, 3.5);
    if (state == Qt::Unchecked) {
        painter.setPen(QPen(color, 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    } else {
        painter.fillPath(outline, color);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // The marks are given as fractions of the square's side, so they scale with the box: a
        // tick of two strokes when checked, a dash when partial.
        const qreal w = square.width();
        const QPointF o = square.topLeft();
        if (state == Qt::Checked)
            painter.drawPolyline(QPolygonF{o + QPointF(w * 0.25, w * 0.52), o + QPointF(w * 0.43, w * 0.70),
                                           o + QPointF(w * 0.76, w * 0.32)});
        else
            painter.drawLine(o + QPointF(w * 0.27, w * 0.5), o + QPointF(w * 0.73, w * 0.5));
    }
    painter.restore();
}

} // namespace

// Fonts and icons are made once and reused for every line. The file icon takes its colour from the
// view's palette as it is now. The view is also the parent, so it must be given and it deletes the
// delegate with itself.
PickerRowDelegate::PickerRowDelegate(QListView *view)
    : QStyledItemDelegate(view), m_view(view), m_body(kit::font(kit::TextStyle::body)),
      m_caption(kit::font(kit::TextStyle::caption)),
      m_folder(kit::symbolIcon(kit::Symbol::folderFill, kit::colors::teal)),
      m_file(kit::symbolIcon(kit::Symbol::doc, kit::toneColor(view->palette(), kit::Tone::secondary)))
{
}

// Only moves the step, wrapping to 0 after the last one; the loading lines show it when they are
// next repainted.
void PickerRowDelegate::advanceSpinner()
{
    m_spinnerStep = (m_spinnerStep + 1) % kit::busySteps;
}

QRect PickerRowDelegate::disclosureRect(const QRect &rowRect, int depth)
{
    // QRect::center() rounds down for an even height, and the + 1 makes up for it: in a row 32
    // high the centre is 15, so the control spans 6 to 25 with 6 pixels free on both sides.
    return QRect(rowLeft(rowRect, depth), rowRect.center().y() - controlHeight / 2 + 1, disclosureWidth,
                 controlHeight);
}

QRect PickerRowDelegate::checkBoxRect(const QRect &rowRect, int depth)
{
    return QRect(rowLeft(rowRect, depth) + disclosureWidth + gap, rowRect.center().y() - boxSize / 2 + 1, boxSize,
                 boxSize);
}

QRect PickerRowDelegate::iconRect(const QRect &rowRect, int depth)
{
    // QRect::right() is the last pixel inside the rectangle, so + 1 steps just past the box before
    // the gap is added.
    return QRect(checkBoxRect(rowRect, depth).right() + 1 + gap, rowRect.center().y() - iconSize / 2 + 1, iconSize,
                 iconSize);
}

int PickerRowDelegate::nameLeft(const QRect &rowRect, int depth)
{
    return iconRect(rowRect, depth).right() + 1 + gap;
}

int PickerRowDelegate::errorLineIndent(const QModelIndex &index)
{
    if (kindOf(index) != Kind::error)
        return 0;
    // One level deeper than the folder, so even a folder at depth 0 has its error indented by one
    // step. The same value must go to the PickerErrorLine, or its text wraps at another width than
    // the height was computed for.
    return (index.data(PickerListModel::DepthRole).toInt() + 1) * indentStep;
}

bool PickerRowDelegate::pressCheckBox(QAbstractItemModel &model, const QModelIndex &index)
{
    // A partly selected box counts as not full and becomes checked; the model refuses
    // Qt::PartiallyChecked as a request. The result is false when the row takes no tick.
    const bool full = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model.setData(index, full ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QSize PickerRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // An error's height depends on how its message wraps in this width, so the hints have to be
    // asked for again after the viewport is resized.
    const int width = std::max(200, m_view->viewport()->width());
    switch (kindOf(index)) {
    case Kind::row: return QSize(width, rowHeight);
    case Kind::loading:
    case Kind::emptyFolder: return QSize(width, noteHeight);
    case Kind::rootEmpty: return QSize(width, rootEmptyHeight);
    case Kind::rootError:
    case Kind::error:
        return QSize(width, PickerErrorLine::preferredHeight(index.data(PickerListModel::MessageRole).toString(),
                                                             width, errorLineIndent(index)));
    }
    // The switch names every Kind, so this is reached only by a value outside the enum.
    return QSize(width, rowHeight);
}

// The base class is not called, so none of the style's own item drawing, such as the selection
// highlight, appears.
void PickerRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    switch (kindOf(index)) {
    case Kind::row: paintRow(painter, option, index); break;
    case Kind::loading:
    case Kind::emptyFolder:
    case Kind::rootEmpty: paintNote(painter, option, index); break;
    case Kind::rootError:
    case Kind::error: break; // drawn by its index widget
    }
}

void PickerRowDelegate::paintNote(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const Kind kind = kindOf(index);
    const QPalette &palette = option.palette;
    const QString text = index.data(PickerListModel::MessageRole).toString();
    painter->save();
    if (kind == Kind::rootEmpty) {
        painter->setFont(m_body);
        painter->setPen(kit::toneColor(palette, kit::Tone::secondary));
        painter->drawText(option.rect.adjusted(20, 20, -20, -20), Qt::AlignLeft | Qt::AlignVCenter, text);
        // The early return needs its own restore() to balance the save() above.
        painter->restore();
        return;
    }
    const int depth = index.data(PickerListModel::DepthRole).toInt();
    // Starts one level deeper than the folder, plus noteIndent. At depth 1 that is two indent
    // steps and 32 pixels from the left edge.
    int left = option.rect.left() + (depth + 1) * indentStep + noteIndent;
    const QRect line = option.rect.adjusted(0, 8, 0, -8);
    if (kind == Kind::loading) {
        kit::paintBusyRing(*painter,
                           QRectF(left, line.center().y() - spinnerSize / 2, spinnerSize, spinnerSize),
                           m_spinnerStep, palette.color(QPalette::WindowText), spinnerPen);
        // Moves the text past the ring by 12 + 6 = 18 pixels; an empty-folder note starts where
        // the ring would.
        left += spinnerSize + spinnerGap;
    }
    painter->setFont(m_caption);
    painter->setPen(kit::toneColor(palette, kind == Kind::loading ? kit::Tone::secondary : kit::Tone::tertiary));
    painter->drawText(QRect(left, line.top(), option.rect.right() - left - padding, line.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

void PickerRowDelegate::paintRow(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const int depth = index.data(PickerListModel::DepthRole).toInt();
    const bool excluded = index.data(PickerListModel::ExcludedRole).toBool();
    // The view hands a disabled row (every excluded one) the palette's faint
    // disabled colours. The row keeps its own colours and is dimmed once, by
    // the opacity below.
    QPalette palette = option.palette;
    if (palette.currentColorGroup() == QPalette::Disabled)
        palette.setCurrentColorGroup(option.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                                                  : QPalette::Inactive);
    const bool directory = index.data(PickerListModel::DirectoryRole).toBool();
    const QRect rect = option.rect;

    painter->save();
    // The tint needs both the focused item and a focused view. It is painted before the opacity is
    // lowered, so dimming does not reach it.
    if (option.state.testFlag(QStyle::State_HasFocus) && m_view->hasFocus()) {
        QPainterPath focus;
        focus.addRoundedRect(QRectF(rect).adjusted(2, 1, -2, -1), 6, 6);
        painter->fillPath(focus, kit::withAlpha(kit::colors::teal, 0.12));
    }
    if (excluded)
        painter->setOpacity(excludedOpacity);

    if (directory) {
        const kit::Symbol chevron = index.data(PickerListModel::ExpandedRole).toBool() ? kit::Symbol::chevronDown
                                                                                       : kit::Symbol::chevronRight;
        // The chevron is 10 by 10 and centred in the larger disclosure rectangle, which is the
        // area that takes the click.
        QRectF mark(0, 0, 10, 10);
        mark.moveCenter(QRectF(disclosureRect(rect, depth)).center());
        kit::PaintedSymbol::paint(*painter, mark, chevron, kit::toneColor(palette, kit::Tone::secondary));
    }

    paintCheckBox(*painter, checkBoxRect(rect, depth), index.data(Qt::CheckStateRole).value<Qt::CheckState>(),
                  excluded ? kit::toneColor(palette, kit::Tone::secondary) : kit::colors::teal);

    (directory ? m_folder : m_file).paint(painter, iconRect(rect, depth));
    const int x = nameLeft(rect, depth);

    const QString tag = index.data(PickerListModel::TagRole).toString();
    // The tag is placed first, from the right edge inwards, and the name gets what remains. In a
    // row from 0 to 299 at depth 0, right is 291; a tag 50 wide lowers it to 237, leaving 237 - 81
    // = 156 pixels for the name.
    int right = rect.right() - padding;
    if (!tag.isEmpty()) {
        const int tagWidth = QFontMetrics(m_caption).horizontalAdvance(tag);
        painter->setFont(m_caption);
        painter->setPen(kit::toneColor(palette, kit::Tone::secondary));
        painter->drawText(QRect(right - tagWidth, rect.top(), tagWidth, rect.height()),
                          Qt::AlignRight | Qt::AlignVCenter, tag);
        right -= tagWidth + 4;
    }
    painter->setFont(m_body);
    painter->setPen(palette.color(QPalette::Text));
    const QString name = index.data(Qt::DisplayRole).toString();
    // Cutting in the middle keeps the start of the name and its extension readable. Deep indents
    // can push x past right, so the width is held at 0 or more.
    const QString shown = QFontMetrics(m_body).elidedText(name, Qt::ElideMiddle, std::max(0, right - x));
    painter->drawText(QRect(x, rect.top(), std::max(0, right - x), rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      shown);
    painter->restore();
}

// Replaces the base class handling, which would toggle a checkable item by the style's own box
// position rather than the one drawn here. Returning false leaves the event to the view.
bool PickerRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
        && event->type() != QEvent::MouseButtonDblClick)
        return false;
    if (kindOf(index) != Kind::row || index.data(PickerListModel::ExcludedRole).toBool())
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const int depth = index.data(PickerListModel::DepthRole).toInt();
    const QPoint at = mouse->position().toPoint();
    const bool onDisclosure =
        index.data(PickerListModel::DirectoryRole).toBool() && disclosureRect(option.rect, depth).contains(at);
    // Three pixels more on each side make the 16 pixel box a 22 pixel target. The gap of 9 to the
    // disclosure keeps the two areas 6 pixels apart.
    const bool onBox = checkBoxRect(option.rect, depth).adjusted(-3, -3, 3, 3).contains(at);
    if (!onDisclosure && !onBox)
        return false;
    // One click brings both a press and a release; acting on the release alone toggles once, while
    // the press is still reported as handled.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (onDisclosure)
            Q_EMIT disclosureClicked(index.data(PickerListModel::PathRole).toString());
        else
            pressCheckBox(*model, index);
    }
    return true;
}

} // namespace corvane
