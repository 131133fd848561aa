#pragma once

#include "app/detail/ActivityList.h"
#include "app/detail/ActivityListModel.h"
#include "engine/Activity.h"
#include "kit/Symbol.h"

#include <QColor>
#include <QList>
#include <QUuid>
#include <QWidget>

namespace corvane {

// "Recent activity" of this session: the profile's activity log, newest
// first, one row per line (symbol, text, time of day) with a rule under
// each, or the empty state while the log is empty. The rows are those of a
// list over the log (ActivityListModel), painted as they are exposed; they
// follow the log in place.
//
// objectNames: "activityCard", "activityEmpty", "activityList" (its rows
// carry the roles of ActivityListModel).
class ActivityCard final : public QWidget {
    Q_OBJECT

public:
    struct Mark {
        kit::Symbol symbol;
        QColor color;

        friend bool operator==(const Mark &, const Mark &) = default;
    };
    static Mark mark(const Activity &line);

    explicit ActivityCard(QWidget *parent = nullptr);

    void setActivity(const QUuid &profile, const QList<Activity> &log);
    // The identifiers of the rows shown, top to bottom.
    QList<QUuid> rowIds() const;

    ActivityList *list() const { return m_list; }
    const ActivityListModel &rows() const { return *m_rows; }

private:
    QWidget *m_empty;
    ActivityList *m_list;
    ActivityListModel *m_rows; // the list's

};

} // namespace corvane
