#pragma once

#include <QFont>
#include <QIcon>
#include <QStyledItemDelegate>

class QListView;

namespace corvane {

// Draws the picker's lines (see PickerListModel) and turns clicks on a row's
// two buttons, the disclosure chevron of a folder and the check box, into
// signals. The rest of a row does not react to the pointer, and an excluded
// row reacts not at all. Error lines are drawn by their own widgets (index
// widgets, so their text can be selected and "Retry" pressed); this
// delegate only reserves their height.
class PickerRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PickerRowDelegate(QListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where a row's disclosure button and check box lie, given the row's
    // rectangle in the view and its depth.
    static QRect disclosureRect(const QRect &rowRect, int depth);
    static QRect checkBoxRect(const QRect &rowRect, int depth);

    // Height of a row of the tree.
    static constexpr int rowHeight = 34;

    // Advances the turning mark of the "Loading folder…" lines.
    void advanceSpinner() { m_spinnerStep = (m_spinnerStep + 1) % 12; }

Q_SIGNALS:
    void disclosureClicked(const QString &path);
    // mark: the DownloadSelection::Mark the row showed when it was clicked.
    void checkBoxClicked(const QString &path, int mark);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintNote(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QListView *m_view;
    int m_spinnerStep = 0;
    // Drawn on every row: made once.
    QFont m_body;
    QFont m_caption;
    QIcon m_folder;
    QIcon m_file;
};

} // namespace corvane
