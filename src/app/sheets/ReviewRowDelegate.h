#pragma once

#include <QStyledItemDelegate>

namespace corvane {

// Draws one row of the review sheet: the check box, the path in a fixed-pitch
// font as stored (broken over as many lines as it needs, never shortened),
// the local and server dates, and the orange warning for a file that
// also changed locally; each row ends in a thin divider. A click on the box,
// or Space on the current row, ticks or unticks it.
class ReviewRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the row's check box is drawn inside its rectangle.
    static QRect checkBoxRect(const QStyleOptionViewItem &option);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

} // namespace corvane
