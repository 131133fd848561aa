#include "app/ActivityListModel.h"

#include "app/ActivityCard.h"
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

void ActivityListModel::setLog(const QUuid &profile, const QList<Activity> &log)
{
    // The rows kept are those from the old top line onwards, when it is
    // still in the log of the same profile; otherwise the rows are made anew.
    qsizetype kept = -1;
    if (profile == m_profile && !m_log.isEmpty()) {
        const QUuid top = m_log.first().id;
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
        m_log = log;
        endResetModel();
        return;
    }
    // Lines that fell off the end.
    const qsizetype keep = std::min<qsizetype>(m_log.size(), log.size() - kept);
    if (keep < m_log.size()) {
        beginRemoveRows({}, int(keep), int(m_log.size() - 1));
        m_log = m_log.mid(0, keep);
        endRemoveRows();
    }
    // Lines added on top.
    if (kept > 0) {
        beginInsertRows({}, 0, int(kept - 1));
        m_log = log.mid(0, kept + keep);
        endInsertRows();
    }
    // Lines at the end not listed yet.
    if (log.size() > kept + keep) {
        beginInsertRows({}, int(kept + keep), int(log.size() - 1));
        m_log = log;
        endInsertRows();
    }
    m_log = log;
}

int ActivityListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_log.size());
}

QVariant ActivityListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_log.size())
        return {};
    const Activity &line = m_log.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case Qt::AccessibleTextRole:
        return line.text + QStringLiteral(", ") + timeOfDay(line.date);
    case idRole:
        return line.id;
    case timeRole:
        return timeOfDay(line.date);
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
