#pragma once

#include <QStyledItemDelegate>

namespace corvane {

// Draws one row of the activity card: the line's mark in an 18-pixel
// column, its text wrapped over the width left, the time of day in
// fixed-pitch digits, and a divider under the row.
class ActivityRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace corvane
