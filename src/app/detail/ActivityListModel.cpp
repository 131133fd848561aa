#include "app/detail/ActivityListModel.h"

#include "app/detail/ActivityCard.h"
#include "kit/Symbol.h"

#include <QLocale>

namespace corvane {

QString ActivityListModel::timeOfDay(const QDateTime &date)
{
    // The C locale's short format carries seconds; it gets the plain 24-hour
    // form.
    const QTime time = date.toLocalTime().time();
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return time.toString(QStringLiteral("HH:mm"));
    return locale.toString(time, QLocale::ShortFormat);
}

QList<ActivityListModel::Row> ActivityListModel::rowsOf(const QList<Activity> &log, qsizetype first,
                                                       qsizetype end)
{
    QList<Row> rows;
    rows.reserve(end - first);
    for (qsizetype i = first; i < end; ++i)
        rows.append(Row(log.at(i)));
    return rows;
}

void ActivityListModel::setLog(const QUuid &profile, const QList<Activity> &log)
{
    // The rows kept are those from the old top line onwards, when it is
    // still in the log of the same profile; otherwise the rows are made anew.
    qsizetype kept = -1;
    if (profile == m_profile && !m_rows.isEmpty()) {
        const QUuid top = m_rows.first().line.id;
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log.at(i).id == top) {
                kept = i;
                break;
            }
        }
    }
    if (kept < 0) {
        beginResetModel();
        m_profile = profile;
        m_rows = rowsOf(log, 0, log.size());
        endResetModel();
        return;
    }
    // Lines that fell off the end.
    const qsizetype keep = std::min<qsizetype>(m_rows.size(), log.size() - kept);
    if (keep < m_rows.size()) {
        beginRemoveRows({}, int(keep), int(m_rows.size() - 1));
        m_rows.remove(keep, m_rows.size() - keep);
        endRemoveRows();
    }
    // Lines added on top.
    if (kept > 0) {
        beginInsertRows({}, 0, int(kept - 1));
        // Prepending into the room a list keeps before its first item.
        for (qsizetype i = kept - 1; i >= 0; --i)
            m_rows.prepend(Row(log.at(i)));
        endInsertRows();
    }
    // Lines at the end not listed yet.
    if (log.size() > kept + keep) {
        beginInsertRows({}, int(kept + keep), int(log.size() - 1));
        m_rows.append(rowsOf(log, kept + keep, log.size()));
        endInsertRows();
    }
}

int ActivityListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActivityListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const Activity &line = row.line;
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case Qt::AccessibleTextRole:
        return line.text + QStringLiteral(", ") + row.time;
    case idRole:
        return line.id;
    case timeRole:
        return row.time;
    case symbolRole:
        return kit::symbolVariant(ActivityCard::mark(line).symbol);
    case colorRole:
        return ActivityCard::mark(line).color;
    case errorRole:
        return line.error;
    default:
        return {};
    }
}

} // namespace corvane
