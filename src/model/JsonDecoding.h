#pragma once

#include "model/Errors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdint>

// Reading the saved state's JSON values. Every failure is a SystemError
// naming what was wrong and where, by the value's coding path
// ("profiles[0].transport"; the empty path is the top-level value).
namespace corvane::json {

QString memberPath(const QString &path, const QString &key);
QString elementPath(const QString &path, qsizetype index);

// "Invalid <what> "<text>" in <path>".
SystemError invalidValue(const QString &what, const QString &text, const QString &path);
// "Expected <expected> in <path>, found <found>", found being a kind such
// as "a string" or "null".
SystemError mismatch(const QString &expected, const QString &found, const QString &path);
// A number that is not an integer of 64 signed bits where one is expected.
SystemError notAnInteger(double number, const QString &path);
SystemError missingKey(const QString &key, const QString &path);

QJsonObject object(const QJsonValue &value, const QString &path);
QJsonArray array(const QJsonValue &value, const QString &path);
QString string(const QJsonValue &value, const QString &path);
bool boolean(const QJsonValue &value, const QString &path);
// Any number, as a double.
double number(const QJsonValue &value, const QString &path);
// A number with an integral value that fits in 64 signed bits.
int64_t integer(const QJsonValue &value, const QString &path);

// Raises when a key or a text anywhere in the value holds a lone surrogate
// (a "\ud800" escape without its pair): no UTF-8 can carry it, so it would
// be saved back as something else.
void requireWellFormedText(const QJsonValue &value, const QString &path);

// The member under key; raises when the key is missing. A member that is
// null is returned as null.
QJsonValue member(const QJsonObject &object, const QString &key, const QString &path);
// Whether the member is missing or null, the form of an absent optional.
bool isAbsent(const QJsonObject &object, const QString &key);

} // namespace corvane::json
