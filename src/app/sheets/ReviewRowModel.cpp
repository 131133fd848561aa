/*
 * Holds a copy of the review and the set of ticked paths, and turns both into rows for the list.
 * Ticks are stored by path and not by row, so they survive a new version of the review that
 * reorders its files. The set only ever contains paths of the current review, because setReview()
 * rebuilds it from the new changes and the other methods take their paths from there. Each change
 * to the ticks ends in tickedChanged().
 */
#include "app/sheets/ReviewRowModel.h"

#include "app/sheets/ReviewDate.h"

#include <QDateTime>
#include <QTextDocument>

#include <cmath>

namespace corvane {

namespace {

// Seconds between 1970-01-01 and 2001-01-01 (UTC), the server dates' origin.
constexpr double secondsFrom1970To2001 = 978307200;

QDateTime fromSeconds1970(double seconds)
{
    // Rounds to the nearest millisecond: 1.5006 seconds become 1501.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000));
}

QString localDateLine(const RemoteChange &change)
{
    return QStringLiteral("Local: ") + reviewDateText(fromSeconds1970(change.local.modified));
}

QString serverDateLine(const RemoteChange &change)
{
    // The server counts from 2001, so a remoteDate of 0 becomes 978307200, midnight UTC on
    // 2001-01-01, before the conversion to local time.
    return QStringLiteral("Server: ") + reviewDateText(fromSeconds1970(change.remoteDate + secondsFrom1970To2001));
}

} // namespace

const QString ReviewRowModel::bothChangedText = QStringLiteral("Also changed locally since the last sync");

ReviewRowModel::ReviewRowModel(QObject *parent) : QAbstractListModel(parent) {}

bool ReviewRowModel::setReview(const RemoteReview &review)
{
    // Without m_initialized, a first review equal to the default-constructed one would be taken
    // for the one already shown.
    if (m_initialized && review == m_review)
        return false;
    const bool sameProfile = m_initialized && review.id == m_review.id;
    // Paths compare by their NFC form, as everywhere.
    AppModel::Paths offeredBefore;
    if (sameProfile) {
        for (const RemoteChange &old : m_review.changes)
            offeredBefore.insert(old.path);
    }
    AppModel::Paths ticked;
    for (const RemoteChange &change : review.changes) {
        // If a and b were offered with only a ticked, and the same profile now offers a, b and c,
        // only a stays ticked. A path offered before keeps its state even if bothChanged has since
        // become true. For another profile offeredBefore is empty, and the files not changed
        // locally start ticked.
        if (offeredBefore.contains(change.path) ? m_ticked.contains(change.path) : (!sameProfile && !change.bothChanged))
            ticked.insert(change.path);
    }
    // The new ticks are complete by now, since working them out needed the old review and the old
    // set.
    beginResetModel();
    m_review = review;
    m_ticked = std::move(ticked);
    m_initialized = true;
    endResetModel();
    Q_EMIT tickedChanged();
    return true;
}

void ReviewRowModel::tickAll()
{
    // Files that also changed locally are ticked too, unlike in the initial choice.
    for (const RemoteChange &change : m_review.changes)
        m_ticked.insert(change.path);
    announceTicks();
}

void ReviewRowModel::tickNone()
{
    m_ticked.clear();
    announceTicks();
}

void ReviewRowModel::setTicked(int row, bool ticked)
{
    // A row out of range is ignored without a signal.
    if (row < 0 || row >= m_review.changes.size())
        return;
    const QString &path = m_review.changes.at(row).path;
    if (ticked)
        m_ticked.insert(path);
    else
        m_ticked.erase(path);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole});
    Q_EMIT tickedChanged();
}

void ReviewRowModel::announceTicks()
{
    // One range covers all rows. An empty review has no first or last index to name, but
    // tickedChanged() still goes out.
    if (!m_review.changes.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_review.changes.size()) - 1), {Qt::CheckStateRole});
    Q_EMIT tickedChanged();
}

int ReviewRowModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_review.changes.size());
}

QVariant ReviewRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_review.changes.size())
        return {};
    const RemoteChange &change = m_review.changes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case pathRole: return change.path;
    // A tooltip takes text that looks like markup for rich text: the path
    // goes as rich text that shows it literally, every space kept.
    case Qt::ToolTipRole: return Qt::convertFromPlainText(change.path, Qt::WhiteSpacePre);
    case Qt::AccessibleTextRole: return QStringLiteral("Download ") + change.path;
    case Qt::CheckStateRole: return m_ticked.contains(change.path) ? Qt::Checked : Qt::Unchecked;
    case localDateRole: return localDateLine(change);
    case serverDateRole: return serverDateLine(change);
    case bothChangedRole: return change.bothChanged;
    case Qt::AccessibleDescriptionRole: {
        QStringList lines{localDateLine(change), serverDateLine(change)};
        if (change.bothChanged)
            lines.append(bothChangedText);
        return lines.join(QLatin1Char('\n'));
    }
    default: return {};
    }
}

bool ReviewRowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // Any value other than Qt::Checked, a partial check included, unticks the row.
    setTicked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags ReviewRowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

} // namespace corvane
