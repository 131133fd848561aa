#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QUuid>

#include <optional>

namespace corvane {

class AppModel;

// The sidebar's rows: one per profile of the application model, in its
// order, each with the profile's name, its status title and the colour of
// its status dot. A row is announced as changed only when one of these
// did: most status changes (a burst of uploads makes several per file)
// leave the row as it is drawn.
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
    // The profile's name, status or job changed: its row shows what of it
    // differs from what it shows.
    void followProfile(const QUuid &id);

    // The profile's row, or an invalid index for none.
    QModelIndex indexOf(const std::optional<QUuid> &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // What a row shows.
    struct Row {
        QString name;
        QString title;
        QColor dot;
        bool operator==(const Row &) const = default;
    };

    Row rowOf(const QUuid &id) const;
    // Takes the row's data from the model, and tells the view if it differs.
    void follow(int row);

    const AppModel &m_model;
    QList<QUuid> m_ids;
    QList<Row> m_rows;
};

} // namespace corvane
