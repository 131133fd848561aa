#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace corvane {

// One line of a profile's activity log. Two lines with the same text are
// still two lines: each has its own identifier.
struct Activity {
    Activity(QString text, bool error)
        : id(QUuid::createUuid()), date(QDateTime::currentDateTimeUtc()), text(std::move(text)), error(error)
    {
    }

    QUuid id;
    QDateTime date;
    QString text;
    bool error = false;
};

} // namespace corvane
