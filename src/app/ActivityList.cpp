/*
 * Keeps a list view as tall as the sum of its rows, so that it has nothing to scroll itself.
 * contentHeight asks the delegate for each row's height at a given width, and fitHeight fixes the
 * widget to the result after a model change or a resize. Copying works on the current row, which
 * the context menu sets before it opens.
 */
#include "app/ActivityList.h"

#include "app/ActivityRowDelegate.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace corvane {

ActivityList::ActivityList(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("activityList"));
    setItemDelegate(new ActivityRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are not highlighted, but the view still has a current index, which copyCurrent relies
    // on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

void ActivityList::setModel(QAbstractItemModel *model)
{
    // The old model is cut off before the base class connects the new one, so its later changes no
    // longer resize this list.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QListView::setModel(model);
    if (!model)
        return;
    // These two signals share one signature and fit in one loop; modelReset and dataChanged each
    // have their own.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &ActivityList::fitHeight);
    connect(model, &QAbstractItemModel::modelReset, this, &ActivityList::fitHeight);
    connect(model, &QAbstractItemModel::dataChanged, this, &ActivityList::fitHeight);
    fitHeight();
}

int ActivityList::contentHeight(int width) const
{
    if (!model())
        return 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The width is what the delegate wraps the text to; the height is left at zero because it is
    // the answer sought.
    option.rect = QRect(0, 0, width, 0);
    int height = 0;
    for (int row = 0; row < model()->rowCount(); ++row)
        height += itemDelegate()->sizeHint(option, model()->index(row, 0)).height();
    return height;
}

QSize ActivityList::sizeHint() const
{
    return {QListView::sizeHint().width(), contentHeight(viewport()->width())};
}

QSize ActivityList::minimumSizeHint() const
{
    return {0, 0};
}

void ActivityList::fitHeight()
{
    const int height = contentHeight(viewport()->width());
    // setFixedHeight leads to a resize event, which calls fitHeight again. The comparison ends
    // that round once the height fits.
    if (height != this->height())
        setFixedHeight(height);
}

void ActivityList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // A new width wraps the texts anew; rows are laid out again by Adjust.
    fitHeight();
}

void ActivityList::copyCurrent() const
{
    if (currentIndex().isValid())
        QGuiApplication::clipboard()->setText(currentIndex().data(Qt::DisplayRole).toString());
}

void ActivityList::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyCurrent();
        return;
    }
    QListView::keyPressEvent(event);
}

void ActivityList::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // copyCurrent reads the current index, so the row under the pointer has to become current
    // before Copy can be chosen.
    setCurrentIndex(index);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this, &ActivityList::copyCurrent);
    menu.exec(event->globalPos());
}

} // namespace corvane
