#pragma once

#include "engine/AppModel.h"

#include <QStringList>
#include <QUuid>

namespace corvane::test {

// The texts of the profile's activity log, newest first.
inline QStringList activityTexts(const AppModel &model, const QUuid &id)
{
    QStringList texts;
    for (const Activity &line : model.status(id).activity)
        texts.append(line.text);
    return texts;
}

// Only the lines marked as errors.
inline QStringList errorLines(const AppModel &model, const QUuid &id)
{
    QStringList texts;
    for (const Activity &line : model.status(id).activity) {
        if (line.error)
            texts.append(line.text);
    }
    return texts;
}

} // namespace corvane::test
