/*
 * Keeps a list view as tall as all its rows together, so that it needs no scroll bar of its own. A
 * running height total is built by measuring every row, adjusted as the model inserts or removes
 * rows, and rebuilt after a reset or a change of width. Separately, a left press opens a
 * persistent editor on the row and passes that press, its moves and its release on to it. Copying
 * takes the text of the current row.
 */
#include "app/detail/ActivityList.h"

#include "app/detail/ActivityListModel.h"
#include "app/detail/ActivityRowDelegate.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>

namespace corvane {

ActivityList::ActivityList(QWidget *parent) : QListView(parent), m_delegate(new ActivityRowDelegate(this))
{
    setObjectName(QStringLiteral("activityList"));
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    // Without this, the former model's signals would go on changing the height total.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QListView::setModel(model);
    m_delegate->forgetAll();
    measureAll();
    if (!model)
        return;
    // Only the new rows are measured, at the width used for the rest of the total: rows of 20 and
    // 34 pixels add 54.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            m_contentHeight += m_delegate->rowHeight(this->model()->index(row, 0), m_width);
        fitHeightSoon();
    });
    // The heights and identifiers must be read while the rows still exist; fitting the view waits
    // for rowsRemoved.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    const QModelIndex index = this->model()->index(row, 0);
                    m_contentHeight -= m_delegate->rowHeight(index, m_width);
                    m_delegate->forget(index.data(ActivityListModel::idRole).toUuid());
                }
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ActivityList::fitHeightSoon);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_delegate->forgetAll(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        measureAll();
        fitHeight();
    });
    fitHeight();
}

void ActivityList::measureAll()
{
    // Remembers the width behind the total, which resizeEvent() compares with the current one.
    m_width = viewport()->width();
    m_contentHeight = 0;
    if (!model())
        return;
    for (int row = 0; row < model()->rowCount(); ++row)
        m_contentHeight += m_delegate->rowHeight(model()->index(row, 0), m_width);
}

QSize ActivityList::sizeHint() const
{
    return {QListView::sizeHint().width(), m_contentHeight};
}

QSize ActivityList::minimumSizeHint() const
{
    // Lets a layout make the list narrower than its texts, which wrap; the height is held by
    // fitHeight().
    return {0, 0};
}

void ActivityList::fitHeight()
{
    if (m_contentHeight != height())
        setFixedHeight(m_contentHeight);
}

void ActivityList::fitHeightSoon()
{
    // A new log often drops a line at the end and adds one on top: the
    // pane is laid out again once, for the sum of both, before it is painted
    // (the repaint is posted at a lower priority).
    if (m_fitPosted)
        return;
    // If a 30-pixel row goes and a 44-pixel row comes before the queued call runs, the second
    // request returns early and the view grows once, by 14.
    m_fitPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before fitting, so a change made during the fit can post another call.
            m_fitPosted = false;
            fitHeight();
        },
        Qt::QueuedConnection);
}

// Setting the height in fitHeight() leads back here; the width test keeps that from measuring the
// rows again.
void ActivityList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // A new width wraps the texts anew; rows are laid out again by Adjust.
    if (viewport()->width() != m_width) {
        measureAll();
        fitHeight();
    }
}

void ActivityList::copyCurrent() const
{
    // Works from the current index because the view has selection switched off.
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
    // copyCurrent() reads the current index, so the row under the pointer has to become current
    // first.
    setCurrentIndex(index);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this, &ActivityList::copyCurrent);
    menu.exec(event->globalPos());
}

QWidget *ActivityList::lineText() const
{
    // indexWidget() also returns an editor opened with openPersistentEditor().
    return m_lineTextRow.isValid() ? indexWidget(m_lineTextRow) : nullptr;
}

void ActivityList::openLineText(const QModelIndex &index)
{
    // A second press on the same row keeps its editor, and with it the editor's state. Another
    // row's editor is closed first, so one is open at a time.
    if (index == m_lineTextRow)
        return;
    if (m_lineTextRow.isValid())
        closePersistentEditor(m_lineTextRow);
    m_lineTextRow = index;
    openPersistentEditor(index);
}

void ActivityList::forwardToLineText(const QMouseEvent *event)
{
    QWidget *text = lineText();
    if (!text)
        return;
    // Only the local position is converted, from the viewport's coordinates to the text widget's;
    // scene and global positions stay the same.
    QMouseEvent forwarded(event->type(), text->mapFrom(viewport(), event->position()), event->scenePosition(),
                          event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                          event->pointingDevice());
    QCoreApplication::sendEvent(text, &forwarded);
}

void ActivityList::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    openLineText(index);
    const QWidget *text = lineText();
    // The editor is a child of the viewport, so its geometry and the event position share
    // coordinates. The viewport received the press and keeps receiving the moves until release,
    // which is why they are forwarded.
    m_forwarding = text && text->geometry().contains(event->position().toPoint());
    if (m_forwarding)
        forwardToLineText(event);
}

void ActivityList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_forwarding)
        forwardToLineText(event);
    else
        QListView::mouseMoveEvent(event);
}

void ActivityList::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_forwarding) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // Ends the forwarding with this release, so later moves go to the list view again.
    m_forwarding = false;
    forwardToLineText(event);
}

} // namespace corvane
