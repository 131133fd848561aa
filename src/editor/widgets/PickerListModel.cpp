/*
 * Flattens the browser model's tree into lines, keeps them between rebuilds and answers the view
 * from them. buildLines() takes a snapshot of the rows and their messages; rebuild() compares a
 * fresh snapshot with the old one and announces the block that differs. Ticks take a separate
 * path: setData() changes a copy of the selection and hands it to setSelection(), which leaves the
 * lines alone. Expansion and exclusion are looked up live in data(), but the view hears of a
 * change to them only through rebuild().
 */
#include "editor/widgets/PickerListModel.h"

#include "editor/RemoteBrowserModel.h"

#include <algorithm>

namespace corvane {

namespace {

using Mark = DownloadSelection::Mark;

Qt::CheckState checkState(Mark mark)
{
    switch (mark) {
    case Mark::all: return Qt::Checked;
    case Mark::partial: return Qt::PartiallyChecked;
    case Mark::none: break;
    }
    return Qt::Unchecked;
}

} // namespace

PickerListModel::PickerListModel(const RemoteBrowserModel &browser, DownloadSelection selection, QObject *parent)
    : QAbstractListModel(parent), m_browser(browser), m_selection(std::move(selection))
{
    m_lines = buildLines();
}

// Walks rows() in its pre-order, where a folder comes before its children, so the extra lines
// appended right after an expanded folder's row land between it and its first child.
QList<PickerListModel::Line> PickerListModel::buildLines() const
{
    QList<Line> lines;
    const RelativePath root;
    // An error wins over an empty listing, and rows from an earlier successful listing can still
    // follow it. With neither an error nor a listing, as before the first load, the remote folder
    // gets no state line.
    if (const auto error = m_browser.errors().find(root); error != m_browser.errors().end())
        lines.append(Line{Kind::rootError, RemoteBrowserRow{}, error->second});
    else if (const auto listing = m_browser.children().find(root);
             listing != m_browser.children().end() && listing->second.isEmpty())
        lines.append(Line{Kind::rootEmpty, RemoteBrowserRow{}, QStringLiteral("This remote folder is empty.")});

    const QList<RemoteBrowserRow> rows = m_browser.rows();
    lines.reserve(lines.size() + rows.size());
    for (const RemoteBrowserRow &row : rows) {
        lines.append(Line{Kind::row, row, QString()});
        const RelativePath path(row.path);
        if (!m_browser.expanded().contains(path))
            continue;
        const RemoteBrowserRow folder{row.path, row.entry, row.depth};
        // These checks are independent, so one folder can show several extra lines, in this order.
        if (m_browser.loading().contains(path))
            lines.append(Line{Kind::loading, folder, QStringLiteral("Loading folder…")});
        if (const auto error = m_browser.errors().find(path); error != m_browser.errors().end())
            lines.append(Line{Kind::error, folder, error->second});
        if (row.entry.directory) {
            if (const auto listing = m_browser.children().find(path);
                listing != m_browser.children().end() && listing->second.isEmpty())
                lines.append(Line{Kind::emptyFolder, folder, QStringLiteral("Empty folder")});
        }
    }
    return lines;
}

void PickerListModel::rebuild()
{
    QList<Line> fresh = buildLines();
    // The lines that stay at the start and at the end; what lies between
    // was removed and inserted. One expand or collapse changes one block.
    const qsizetype oldCount = m_lines.size();
    const qsizetype newCount = fresh.size();
    // With old lines A, B, C and new lines A, loading of A, B, C, head becomes 1 and tail 2, so
    // nothing is removed and one line is inserted at 1.
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_lines[head].sameLine(fresh[head]))
        ++head;
    // The tail may not reach back into the head. Without that bound a line could be counted twice
    // and the removed or inserted count could turn negative.
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && m_lines[oldCount - 1 - tail].sameLine(fresh[newCount - 1 - tail]))
        ++tail;

    const qsizetype removed = oldCount - head - tail;
    const qsizetype inserted = newCount - head - tail;
    // Removal comes first, so the insertion below can use the same position head. The last row
    // given to the begin calls is inclusive, hence the - 1, and an empty block must skip them.
    if (removed > 0) {
        beginRemoveRows(QModelIndex(), int(head), int(head + removed - 1));
        m_lines.remove(head, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows(QModelIndex(), int(head), int(head + inserted - 1));
        // Opens the gap with placeholder lines and fills them from fresh before endInsertRows(),
        // when the view may start reading them.
        m_lines.insert(head, inserted, Line{});
        std::copy(fresh.cbegin() + head, fresh.cbegin() + head + inserted, m_lines.begin() + head);
        endInsertRows();
    }
    // Lines that kept their place may still show new facts (a message, an
    // expanded chevron).
    m_lines = std::move(fresh);
    // No roles are named, which tells the view that any of them may have changed. An empty list
    // has no first or last index to announce.
    if (!m_lines.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_lines.size() - 1)));
}

void PickerListModel::setSelection(DownloadSelection selection)
{
    m_selection = std::move(selection);
    // Ticking a folder can change the marks of its parents and of everything under it, so all
    // lines are announced, but only for the roles that depend on the selection.
    if (!m_lines.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_lines.size() - 1)),
                           {Qt::CheckStateRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole});
    Q_EMIT selectionChanged();
}

bool PickerListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() turns down an invalid index, an extra line and an excluded row, so past this point
    // the index names a row that can be ticked.
    if (role != Qt::CheckStateRole || !flags(index).testFlag(Qt::ItemIsUserCheckable))
        return false;
    const auto state = value.value<Qt::CheckState>();
    // A box is ticked or cleared; partial is what it shows, not what it asks.
    if (state == Qt::PartiallyChecked)
        return false;
    // Works on a copy so that setSelection() stays the one place where the selection is replaced
    // and announced.
    DownloadSelection changed = m_selection;
    changed.set(RelativePath(m_lines[index.row()].row.path), state == Qt::Checked);
    setSelection(std::move(changed));
    return true;
}

int PickerListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, and no line has children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

bool PickerListModel::excluded(const Line &line) const
{
    return line.kind == Kind::row && m_browser.profile().excludes(RelativePath(line.row.path));
}

Qt::ItemFlags PickerListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return Qt::NoItemFlags;
    const Line &line = m_lines[index.row()];
    if (line.kind != Kind::row)
        return Qt::ItemIsEnabled;
    // An excluded item can be neither ticked nor expanded.
    return excluded(line) ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

QVariant PickerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const Line &line = m_lines[index.row()];
    const RemoteBrowserRow &row = line.row;
    switch (role) {
    // These four roles are answered for every kind of line, since the delegate needs the kind,
    // folder, depth and message of extra lines too.
    case KindRole: return QVariant::fromValue(line.kind);
    case PathRole: return row.path;
    case DepthRole: return row.depth;
    case MessageRole: return line.message;
    default: break;
    }
    if (line.kind != Kind::row) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return line.message;
        return {};
    }

    const bool isExcluded = excluded(line);
    const Mark mark = m_selection.mark(RelativePath(row.path));
    const bool expanded = m_browser.expanded().contains(RelativePath(row.path));
    const auto checkValue = [&] {
        if (isExcluded)
            return QStringLiteral("Excluded");
        switch (mark) {
        case Mark::all: return QStringLiteral("Selected");
        case Mark::partial: return QStringLiteral("Partially selected");
        case Mark::none: break;
        }
        return QStringLiteral("Not selected");
    };
    // A partly selected item reads "Select", because pressing its box selects the whole of it.
    const auto checkLabel = [&] {
        return (mark == Mark::all ? QStringLiteral("Deselect ") : QStringLiteral("Select ")) + row.path;
    };
    const auto disclosureLabel = [&] {
        if (!row.entry.directory)
            return QString();
        return (expanded ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + row.entry.name;
    };
    switch (role) {
    case Qt::DisplayRole: return row.entry.name;
    // A screen reader reads the line as its check box, then the box's state
    // and, for a folder, what its disclosure button does.
    case Qt::AccessibleTextRole: return checkLabel();
    case Qt::AccessibleDescriptionRole:
        // For a partly selected, open folder named photos this gives "Partially selected. Collapse
        // photos".
        return row.entry.directory ? checkValue() + QStringLiteral(". ") + disclosureLabel() : checkValue();
    // An excluded box shows empty whatever the selection says of it.
    case Qt::CheckStateRole: return isExcluded ? Qt::Unchecked : checkState(mark);
    case DirectoryRole: return row.entry.directory;
    case LocalOnlyRole: return row.entry.localOnly;
    case ExcludedRole: return isExcluded;
    case ExpandedRole: return expanded;
    case TagRole:
        if (isExcluded)
            return QStringLiteral("Excluded");
        return row.entry.localOnly ? QStringLiteral("Local only") : QString();
    case DisclosureLabelRole: return disclosureLabel();
    default: return {};
    }
}

int PickerListModel::lineOfRow(const QString &path) const
{
    return lineOf(Kind::row, path);
}

int PickerListModel::lineOf(Kind kind, const QString &path) const
{
    // The kind has to match as well, because a folder's row and its extra lines all carry the same
    // path.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == kind && m_lines[i].row.path == path)
            return int(i);
    }
    return -1;
}

} // namespace corvane
