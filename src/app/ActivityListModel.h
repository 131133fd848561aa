#pragma once

#include "engine/Activity.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

namespace corvane {

// One profile's activity log as rows, newest first, for the activity card's
// list. A new log of the same profile changes the rows in place: lines added
// on top are inserted, lines that fell off the end are removed, the rest stay
// the same rows; another profile's log resets the model.
//
// Roles: Qt::DisplayRole the line's text, Qt::AccessibleTextRole the text
// with its time, and those below.
class ActivityListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        idRole = Qt::UserRole + 1, // QUuid
        timeRole,                  // the time of day shown, text
        symbolRole,                // the mark's kit::Symbol; as text, its name
        colorRole,                 // the mark's colour
        errorRole,                 // bool
    };

    using QAbstractListModel::QAbstractListModel;

    void setLog(const QUuid &profile, const QList<Activity> &log);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The time of day in hours and minutes, in the user's locale.
    static QString timeOfDay(const QDateTime &date);

private:
    QUuid m_profile;
    QList<Activity> m_log;
};

} // namespace corvane
