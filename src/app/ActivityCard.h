#pragma once

#include "engine/Activity.h"

#include <QColor>
#include <QList>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

// "Recent activity" of this session: the profile's activity log, newest
// first, one row per line (symbol, text, time of day) with a rule under
// each, or the empty state while the log is empty. The rows follow the log
// in place: lines added on top are inserted, lines that fell off the end
// are dropped, and the rest are kept as they are.
//
// objectNames: "activityCard", "activityEmpty", "activityRow" (each with
// "activityText", "activityTime" and the symbol "activitySymbol"; the row's
// "activityId" property holds the line's identifier).
class ActivityCard final : public QWidget {
    Q_OBJECT

public:
    struct Mark {
        QString symbol;
        QColor color;

        friend bool operator==(const Mark &, const Mark &) = default;
    };
    static Mark mark(const Activity &line);

    explicit ActivityCard(QWidget *parent = nullptr);

    void setActivity(const QUuid &profile, const QList<Activity> &log);
    // The identifiers of the rows shown, top to bottom.
    QList<QUuid> rowIds() const;

private:
    static QVBoxLayout *rowStack(QWidget *list);
    QWidget *makeRow(const Activity &line);
    void clearRows();

    QUuid m_profile;
    QWidget *m_empty;
    QVBoxLayout *m_stack = nullptr; // the card's
    QWidget *m_list;
    QVBoxLayout *m_rows;
    QList<QWidget *> m_rowWidgets;
};

} // namespace corvane
