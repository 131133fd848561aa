/*
 * Keeps a copy of what each sidebar row shows, so that the view reads from here and a refresh can
 * tell whether anything visible changed. m_ids and m_rows run in parallel: the same row number
 * must mean the same profile in both. A changed list of ids resets the model, while changed
 * contents are announced row by row.
 */
#include "app/window/SidebarModel.h"

#include "app/detail/StatusLook.h"
#include "engine/AppModel.h"

#include <utility>

namespace corvane {

SidebarModel::SidebarModel(const AppModel &model, QObject *parent) : QAbstractListModel(parent), m_model(model)
{
    followProfiles();
}

void SidebarModel::followProfiles()
{
    QList<QUuid> ids;
    ids.reserve(m_model.profiles().size());
    for (const Profile &profile : m_model.profiles())
        ids.append(profile.id);
    // Equal means the same ids in the same order. The reset is kept for the other case because it
    // costs the view its selection.
    if (ids == m_ids) {
        for (int row = 0; row < m_ids.size(); ++row)
            follow(row);
        return;
    }
    beginResetModel();
    m_ids = std::move(ids);
    m_rows.clear();
    m_rows.reserve(m_ids.size());
    for (const QUuid &id : std::as_const(m_ids))
        m_rows.append(rowOf(id));
    endResetModel();
}

void SidebarModel::followProfile(const QUuid &id)
{
    const qsizetype row = m_ids.indexOf(id);
    if (row >= 0)
        follow(int(row));
}

// A profile the model no longer has gets an empty name instead of failing.
SidebarModel::Row SidebarModel::rowOf(const QUuid &id) const
{
    const std::optional<Profile> profile = m_model.profile(id);
    const ProfileStatus status = m_model.status(id);
    return Row{profile ? profile->name : QString(), status.title, StatusLook::of(status, m_model.running(id)).dot};
}

void SidebarModel::follow(int row)
{
    Row now = rowOf(m_ids.at(row));
    if (now == m_rows.at(row))
        return;
    m_rows[row] = std::move(now);
    Q_EMIT dataChanged(index(row), index(row));
}

QModelIndex SidebarModel::indexOf(const std::optional<QUuid> &id) const
{
    // No id and an unknown id both end as -1, and so as an invalid index.
    const qsizetype row = id ? m_ids.indexOf(*id) : -1;
    return row >= 0 ? index(int(row)) : QModelIndex();
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const Row &shown = m_rows.at(index.row());
    switch (role) {
    case idRole:
        return m_ids.at(index.row());
    case nameRole:
    case Qt::AccessibleTextRole:
        return shown.name;
    case statusTitleRole:
    case Qt::AccessibleDescriptionRole:
        return shown.title;
    case dotColorRole:
        return shown.dot;
    default:
        return {};
    }
}

} // namespace corvane
