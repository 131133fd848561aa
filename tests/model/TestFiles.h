#pragma once

// Real files in temporary folders for the model tests.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {

// A temporary folder whose path has every symbolic link resolved (the
// system's temporary folder may be reached through one).
class TempFolder {
public:
    TempFolder();
    const QString &path() const { return m_path; }
    QString operator/(const QString &relative) const { return m_path + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Writes the file, creating missing folders on the way.
void writeFile(const QString &path, const QByteArray &content = QByteArrayLiteral("x"));
void makeFolders(const QString &path);
void makeLink(const QString &target, const QString &link);
QByteArray readFile(const QString &path);
// The permission bits of the item.
unsigned mode(const QString &path);

} // namespace corvane::test
