#pragma once

#include "engine/Activity.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

namespace corvane {

// One profile's activity log as rows, newest first, for the activity card's
// list. A new log of the same profile changes the rows in place: lines added
// on top are inserted, lines that fell off the end are removed, the rest stay
// the same rows; another profile's log resets the model. A row's time of day
// is written once, when its line is listed.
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
    struct Row {
        explicit Row(const Activity &line) : line(line), time(timeOfDay(line.date)) {}

        Activity line;
        QString time;
    };

    // Rows for log[first, end).
    static QList<Row> rowsOf(const QList<Activity> &log, qsizetype first, qsizetype end);

    QUuid m_profile;
    QList<Row> m_rows;
};

} // namespace corvane
