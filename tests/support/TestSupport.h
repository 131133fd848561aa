#pragma once

// Shared helpers for the test programs.

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
// Lets GoogleTest print QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
