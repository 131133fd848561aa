#pragma once

// The sidebar's rows as a user meets them: found by position or profile in
// the list, clicked on their rectangle, hovered for their tooltip, and seen
// as their delegate paints them.

#include <QColor>
#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QUuid>

class QListView;
class QWidget;

namespace corvane::test {

// The sidebar's list in the window, or null.
QListView *sidebarList(const QWidget *window);

// The rows, top to bottom; the row of the profile, or an invalid index.
QList<QModelIndex> sidebarRows(const QListView &list);
QModelIndex sidebarRowOf(const QListView &list, const QUuid &id);

// Clicks the middle of the row, as a user does.
void clickRow(QListView &list, const QModelIndex &row, Qt::KeyboardModifiers modifiers = {});

// What a row shows of its profile's name: the text drawn, the width of
// its place, and the tooltip that hovering over it shows (empty for none).
struct ShownName {
    QString text;
    int width = 0;
    QString tip;
};
ShownName shownName(QListView &list, const QModelIndex &row);

// What assistive technology reads of each row, top to bottom: its name
// and its description.
struct AccessibleRow {
    QString name;
    QString description;
};
QList<AccessibleRow> accessibleRows(QListView &list);

// The row as its delegate paints it, unselected, on a clear ground: the
// picture of the row's rectangle.
QImage paintedRow(const QListView &list, const QModelIndex &row);
// The parts of a painted row's picture where its folder and its status dot
// are drawn.
QImage paintedFolder(const QListView &list, const QModelIndex &row);
QImage paintedDot(const QListView &list, const QModelIndex &row);
// The colour of the middle of the row's status dot.
QColor dotColor(const QListView &list, const QModelIndex &row);

} // namespace corvane::test
