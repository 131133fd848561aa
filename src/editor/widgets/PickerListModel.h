#pragma once

#include "editor/RemoteBrowserRow.h"
#include "model/DownloadSelection.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace corvane {

class RemoteBrowserModel;

// The picker's tree as the flat list a QListView shows: the remote folder's
// own state line (its error, or "This remote folder is empty."), then each
// visible row of the browser model followed, when it is an expanded folder,
// by its loading, error and empty-folder lines.
//
// A small adapter: beyond the line list, which it rebuilds from the browser
// model whenever that announces a change and hands to the view as the rows
// that were inserted and removed (so the view keeps its scroll position and
// builds only the lines it shows), it holds the working selection of one
// showing of the picker. Exclusion and the selection's mark are read when a
// line is drawn.
//
// A row's check box is its Qt::CheckStateRole: Qt::Checked when the item is
// selected with everything under it, Qt::PartiallyChecked when only some of
// it is, Qt::Unchecked otherwise and always for an excluded item. Setting it
// to Qt::Checked selects the item with everything under it, Qt::Unchecked
// deselects it all; an excluded row takes neither.
//
// For screen readers a row's Qt::AccessibleTextRole is its check box's label
// ("Select <path>"), its Qt::AccessibleDescriptionRole the box's value and,
// for a folder, the disclosure button's label ("Not selected. Expand <name>").
class PickerListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum class Kind { rootError, rootEmpty, row, loading, error, emptyFolder };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1, // Kind
        PathRole,                    // the row's relative path, or the folder a line belongs to
        DepthRole,                   // the row's depth; for a line, its folder's depth
        DirectoryRole,
        LocalOnlyRole,
        ExcludedRole,
        ExpandedRole,
        TagRole,             // "Excluded", "Local only" or empty
        DisclosureLabelRole, // "Expand <name>" / "Collapse <name>"; empty for a file
        MessageRole,         // the text of an extra line
    };

    // The browser model is not owned and outlives this adapter; selection
    // is where the working selection starts.
    PickerListModel(const RemoteBrowserModel &browser, DownloadSelection selection, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads the browser model again and announces what changed.
    void rebuild();

    const DownloadSelection &selection() const { return m_selection; }
    // Replaces the working selection; every mark may have changed.
    void setSelection(DownloadSelection selection);

    // The line of a row, or -1.
    int lineOfRow(const QString &path) const;
    // The line of an extra line of a folder ("" for the remote folder), or -1.
    int lineOf(Kind kind, const QString &path) const;

    struct Line {
        Kind kind = Kind::row;
        RemoteBrowserRow row; // the row itself; for an extra line, path and depth of its folder
        QString message;

        bool sameLine(const Line &other) const { return kind == other.kind && row.path == other.row.path; }
    };
    const QList<Line> &lines() const { return m_lines; }

Q_SIGNALS:
    // The working selection changed, through a check box or setSelection().
    void selectionChanged();

private:
    QList<Line> buildLines() const;
    bool excluded(const Line &line) const;

    const RemoteBrowserModel &m_browser;
    DownloadSelection m_selection;
    QList<Line> m_lines;
};

} // namespace corvane
