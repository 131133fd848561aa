#pragma once

#include <QHash>
#include <QStyledItemDelegate>
#include <QUuid>

namespace corvane {

// Draws one row of the activity card: the line's mark in an 18-pixel
// column, its text wrapped over the width left, the time of day in
// fixed-pitch digits, and a divider under the row.
//
// The row's editor is a read-only label over its text, in the same font and
// place, with the text selectable by mouse; the row leaves its text to it.
//
// A row's height is measured once per line (ActivityListModel::idRole) and
// width, and kept until the line is forgotten or the width changes.
class ActivityRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The height of the row at the given width, divider included.
    int rowHeight(const QModelIndex &index, int width) const;
    // Drops the kept height of the line, or of every line.
    void forget(const QUuid &line);
    void forgetAll();

private:
    // The width the kept heights are for.
    mutable int m_width = -1;
    mutable QHash<QUuid, int> m_heights;
};

} // namespace corvane
