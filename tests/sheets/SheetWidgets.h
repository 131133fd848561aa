#pragma once

// Finding and working the sheets' widgets the way a user does.

#include "Named.h"

#include "app/sheets/RemoteChangesView.h"
#include "app/sheets/ReviewRowModel.h"
#include "app/sheets/ReviewRowDelegate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QStyleOptionViewItem>
#include <QTest>

namespace corvane::test {

// The labels below parent that show a text other than as plain text,
// by object name.
inline QStringList labelsNotPlain(const QWidget *parent)
{
    QStringList names;
    for (const QLabel *label : parent->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText)
            names.append(label->objectName());
    }
    return names;
}

// The row of the change list that shows path, or -1.
inline int rowOf(const RemoteChangesView *sheet, const QString &path)
{
    const QListView *list = child<QListView>(sheet, "changeList");
    for (int row = 0; list && row < list->model()->rowCount(); ++row) {
        if (list->model()->index(row, 0).data(Qt::DisplayRole).toString() == path)
            return row;
    }
    return -1;
}

// Clicks the check box of the row that shows path.
inline bool clickBox(RemoteChangesView *sheet, const QString &path)
{
    QListView *list = child<QListView>(sheet, "changeList");
    const int row = rowOf(sheet, path);
    if (row < 0)
        return false;
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.widget = list;
    option.rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ReviewRowDelegate::checkBoxRect(option).center());
    return true;
}

// The accessible texts of the ticked rows.
inline QStringList tickedBoxes(const RemoteChangesView *sheet)
{
    const QListView *list = child<QListView>(sheet, "changeList");
    QStringList ticked;
    for (int row = 0; list && row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked)
            ticked.append(index.data(Qt::AccessibleTextRole).toString());
    }
    return ticked;
}

} // namespace corvane::test
