/*
 * Reads and works the sidebar's list for tests. Rows are found through the model's roles, while
 * geometry and shortened names come from SidebarRowDelegate's own functions, so tests follow its
 * layout instead of repeating it. The picture functions build on paintedRow, which has the
 * delegate paint a single row into an image, and cut their part out of that.
 */
#include "SidebarRows.h"

#include "app/window/SidebarModel.h"
#include "app/window/SidebarRowDelegate.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include <stdexcept>

namespace corvane::test {

namespace {

// The status title is passed along because the delegate's layout takes it as an input; the
// resulting rectangles are in viewport coordinates, like visualRect.
SidebarRowDelegate::Parts partsOf(const QListView &list, const QModelIndex &row)
{
    return SidebarRowDelegate::parts(list.visualRect(row), row.data(SidebarModel::statusTitleRole).toString());
}

// A part of the row, in the coordinates of its painted picture.
QImage paintedPart(const QListView &list, const QModelIndex &row, const QRect &part)
{
    // The picture starts at (0, 0), the part at its place in the viewport. With the row at (0,
    // 40), a part at (8, 52) is copied from (8, 12).
    return paintedRow(list, row).copy(part.translated(-list.visualRect(row).topLeft()));
}

} // namespace

QListView *sidebarList(const QWidget *window)
{
    return window ? window->findChild<QListView *>(QStringLiteral("profileList")) : nullptr;
}

QList<QModelIndex> sidebarRows(const QListView &list)
{
    QList<QModelIndex> rows;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        rows.append(list.model()->index(row, 0));
    return rows;
}

QModelIndex sidebarRowOf(const QListView &list, const QUuid &id)
{
    for (const QModelIndex &row : sidebarRows(list)) {
        if (row.data(SidebarModel::idRole).toUuid() == id)
            return row;
    }
    return {};
}

// visualRect is relative to the viewport, so the click goes there and not to the list itself. The
// row must be scrolled into view for its centre to be clickable.
void clickRow(QListView &list, const QModelIndex &row, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualRect(row).center());
}

ShownName shownName(QListView &list, const QModelIndex &row)
{
    const QRect place = partsOf(list, row).name;
    ShownName shown;
    shown.text = SidebarRowDelegate::shownName(row.data(SidebarModel::nameRole).toString(), place.width());
    shown.width = place.width();
    // A tooltip shown before goes first: one hidden lingers for a moment.
    QToolTip::hideText();
    // Without this wait, a tooltip left from another row could be taken for this row's.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        throw std::runtime_error("an earlier tooltip stays");
    // The event is sent directly, without moving the mouse or waiting for the hover delay.
    // sendEvent returns once it is handled, so the tooltip can be checked right after; if none
    // shows, tip stays unset.
    QHelpEvent hover(QEvent::ToolTip, place.center(), list.viewport()->mapToGlobal(place.center()));
    QApplication::sendEvent(list.viewport(), &hover);
    if (QToolTip::isVisible())
        shown.tip = QToolTip::text();
    return shown;
}

QList<AccessibleRow> accessibleRows(QListView &list)
{
    QList<AccessibleRow> rows;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&list);
    // Without an accessible interface the loop never runs and the list comes back empty.
    for (int row = 0; view && row < view->childCount(); ++row) {
        const QAccessibleInterface *cell = view->child(row);
        rows.append({cell->text(QAccessible::Name), cell->text(QAccessible::Description)});
    }
    return rows;
}

QImage paintedRow(const QListView &list, const QModelIndex &row)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    // Keyboard focus is dropped so that the picture does not depend on which widget has it.
    // Selection is absent too, since initFrom describes the widget and not the row.
    option.state &= ~QStyle::State_HasFocus;
    option.widget = &list;
    option.rect = list.visualRect(row);
    QImage picture(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Moves the row's top left corner to the picture's origin, as the delegate paints at
    // option.rect in viewport coordinates.
    painter.translate(-option.rect.topLeft());
    list.itemDelegateForIndex(row)->paint(&painter, option, row);
    return picture;
}

QImage paintedFolder(const QListView &list, const QModelIndex &row)
{
    return paintedPart(list, row, partsOf(list, row).folder);
}

QImage paintedDot(const QListView &list, const QModelIndex &row)
{
    return paintedPart(list, row, partsOf(list, row).dot);
}

QColor dotColor(const QListView &list, const QModelIndex &row)
{
    const QImage dot = paintedDot(list, row);
    // The middle pixel is taken because a smoothed edge would mix in the transparent background.
    // In a 10 by 10 picture it is (4, 4), as QRect rounds the centre down.
    return dot.pixelColor(dot.rect().center());
}

} // namespace corvane::test
