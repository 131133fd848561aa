#pragma once

#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

namespace corvane {

// Draws one row of the sidebar (see SidebarModel) over the list's own item
// panel, whose selection look the list's style sheet gives: the folder,
// the name over the status title, and the status dot. The name shows on
// one line, cut at the end with "…" where its place is narrower; the whole
// name is then the tooltip over it.
//
// A row is as tall as its two lines in their fonts with the padding around
// them; the status title keeps the height of its text at the bottom and
// the name takes the rest.
class SidebarRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The space the list's style sheet leaves on either side of a row's
    // panel, and so of its contents.
    static constexpr int inset = 8;

    // Where a row's parts lie, given its rectangle in the view and its status
    // title.
    struct Parts {
        QRect folder;
        QRect name;
        QRect title;
        QRect dot;
    };
    static Parts parts(const QRect &rowRect, const QString &title);

    static QFont nameFont();
    static QFont titleFont();
    // The name as a row shows it in a place width pixels wide.
    static QString shownName(const QString &name, int width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

} // namespace corvane
