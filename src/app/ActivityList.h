#pragma once

#include <QListView>

namespace corvane {

// The activity card's list: as tall as its rows, with no scroll bars of its
// own, so that the detail pane's scroll view scrolls it; rows are painted by
// the delegate only where they are exposed. Ctrl+C (or "Copy" in its context
// menu) copies the text of the current row.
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int contentHeight(int width) const;
    // Makes the list as tall as its rows at its width.
    void fitHeight();
};

} // namespace corvane
