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
    if (ids == m_ids) {
        announceRows(0, int(m_ids.size()) - 1);
        return;
    }
    beginResetModel();
    m_ids = std::move(ids);
    endResetModel();
}

void SidebarModel::followProfile(const QUuid &id)
{
    const int row = int(m_ids.indexOf(id));
    if (row >= 0)
        announceRows(row, row);
}

void SidebarModel::announceRows(int first, int last)
{
    if (first <= last)
        Q_EMIT dataChanged(index(first), index(last));
}

QModelIndex SidebarModel::indexOf(const std::optional<QUuid> &id) const
{
    const qsizetype row = id ? m_ids.indexOf(*id) : -1;
    return row >= 0 ? index(int(row)) : QModelIndex();
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const QUuid &id = m_ids.at(index.row());
    switch (role) {
    case idRole:
        return id;
    case nameRole:
    case Qt::AccessibleTextRole: {
        const std::optional<Profile> profile = m_model.profile(id);
        return profile ? QVariant(profile->name) : QVariant();
    }
    case statusTitleRole:
    case Qt::AccessibleDescriptionRole:
        return m_model.status(id).title;
    case dotColorRole:
        return StatusLook::of(m_model.status(id), m_model.running(id)).dot;
    default:
        return {};
    }
}

} // namespace corvane
