#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

#include <optional>

namespace corvane {

class AppModel;

// The sidebar's rows: one per profile of the application model, in its
// order, each with the profile's name, its status title and the colour of
// its status dot, read from the model whenever a row is drawn.
//
// Roles: Qt::AccessibleTextRole the name as stored,
// Qt::AccessibleDescriptionRole the status title, and those below. The rows
// have no display text: the delegate draws them from these roles.
class SidebarModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        idRole = Qt::UserRole + 1, // QUuid
        nameRole,                  // the name as stored
        statusTitleRole,           // text
        dotColorRole,              // QColor, from StatusLook
    };

    explicit SidebarModel(const AppModel &model, QObject *parent = nullptr);

    // Follows the model's profiles: the rows are listed anew when profiles
    // came, went or moved; otherwise every row only shows its data again.
    void followProfiles();
    // The profile's name, status or job changed: its row shows them again.
    void followProfile(const QUuid &id);

    // The profile's row, or an invalid index for none.
    QModelIndex indexOf(const std::optional<QUuid> &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void announceRows(int first, int last);

    const AppModel &m_model;
    QList<QUuid> m_ids;
};

} // namespace corvane
