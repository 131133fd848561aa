#pragma once

#include <QFont>
#include <QIcon>
#include <QStyledItemDelegate>

class QListView;

namespace corvane {

// Draws the picker's lines (see PickerListModel) and turns clicks on a row's
// two buttons into actions: the disclosure chevron of a folder into a
// signal, the check box into a change of the row's Qt::CheckStateRole. The
// rest of a row does not react to the pointer, and an excluded row reacts
// not at all. Error lines are drawn by their own widgets (index
// widgets, so their text can be selected and "Retry" pressed); this
// delegate only reserves their height.
class PickerRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PickerRowDelegate(QListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where a row's disclosure button, check box and icon lie and where its
    // name begins, given the row's rectangle in the view and its depth.
    static QRect disclosureRect(const QRect &rowRect, int depth);
    static QRect checkBoxRect(const QRect &rowRect, int depth);
    static QRect iconRect(const QRect &rowRect, int depth);
    static int nameLeft(const QRect &rowRect, int depth);

    // Height of a row of the tree.
    static constexpr int rowHeight = 34;
    // How far each level of the tree is indented.
    static constexpr int indentStep = 20;
    // The opacity of an excluded row, drawn dimmed as a whole.
    static constexpr qreal excludedOpacity = 0.45;

    // The extra left margin of an error line: none for the remote folder's,
    // one level below its folder for a folder's.
    static int errorLineIndent(const QModelIndex &index);

    // Presses a row's check box: a box showing Qt::Unchecked or
    // Qt::PartiallyChecked selects the item with everything under it, one
    // showing Qt::Checked deselects it all. Returns whether the row took it.
    static bool pressCheckBox(QAbstractItemModel &model, const QModelIndex &index);

    // Advances the turning mark of the "Loading folder…" lines.
    void advanceSpinner();

Q_SIGNALS:
    void disclosureClicked(const QString &path);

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
