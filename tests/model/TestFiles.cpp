/*
 * Works on the real file system for tests and turns each checked failure into a std::runtime_error
 * that names the path. Paths cross into the POSIX calls through QFile::encodeName. Writing a file
 * first creates its parent folders, while making a link leaves them to the caller.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::test {

TempFolder::TempFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    char *resolved = ::realpath(QFile::encodeName(m_dir.path()).constData(), nullptr);
    m_path = QFile::decodeName(resolved);
    std::free(resolved);
}

void makeFolders(const QString &path)
{
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create " + path.toStdString());
}

void writeFile(const QString &path, const QByteArray &content)
{
    makeFolders(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too, since the byte count must equal the content's size.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void makeLink(const QString &target, const QString &link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        throw std::runtime_error("cannot link " + link.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

unsigned mode(const QString &path)
{
    struct stat info {};
    // lstat does not follow a link, so a link reports its own mode.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        throw std::runtime_error("cannot stat " + path.toStdString());
    return info.st_mode & 07777;
}

} // namespace corvane::test
