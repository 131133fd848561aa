#pragma once

#include <QListView>

namespace corvane {

class ActivityRowDelegate;

// The activity card's list: as tall as its rows, with no scroll bars of its
// own, so that the detail pane's scroll view scrolls it; rows are painted by
// the delegate only where they are exposed. Its height is the running sum of
// its rows' heights, each measured once per line and width: a line added or
// dropped changes it by that line's height alone.
//
// A click on a row opens a read-only label over its text (objectName
// "activityLineText"), in which the text can be selected with the mouse and
// copied; a press on the text itself starts the selection at once. One row
// at a time has it: a click on another row moves it there. Ctrl+C (or
// "Copy" in its context menu) copies the text of the current row.
//
// objectName: "activityList".
class ActivityList final : public QListView {
    Q_OBJECT

public:
    explicit ActivityList(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Copies the current row's text to the clipboard.
    void copyCurrent() const;
    // The selectable text over the row last clicked, or null.
    QWidget *lineText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Measures every row at the viewport's width.
    void measureAll();
    // Makes the list as tall as its rows.
    void fitHeight();
    // The same, once, after the changes of the rows under way.
    void fitHeightSoon();
    // Gives the row the selectable text, taking it from the row that had it.
    void openLineText(const QModelIndex &index);
    // Hands a mouse event on the viewport to the selectable text.
    void forwardToLineText(const QMouseEvent *event);

    ActivityRowDelegate *m_delegate; // this list's
    // The width the rows were measured at, and their heights' sum.
    int m_width = -1;
    int m_contentHeight = 0;
    bool m_fitPosted = false;
    QPersistentModelIndex m_lineTextRow;
    // A press that opened the text landed on it: the drag goes on there.
    bool m_forwarding = false;
};

} // namespace corvane
