/*
 * Answers which local spelling a name has, from a map of normalized names filled by one folder
 * read and then updated from inotify events. spelling() tries the disk first, then applies waiting
 * events through catchUp(), and starts over with open() when there is no working watch or the
 * events no longer suffice. The map and the descriptor change without locking, so one instance
 * must not be used by several threads at once.
 */
#include "transport/LocalNames.h"

#include "transport/LocalFiles.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <memory>
#include <sys/inotify.h>

namespace corvane::localfiles {

namespace {

constexpr uint32_t kNameEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
// The last three arrive without being asked for, which is why the watch in open() requests only
// the first two.
constexpr uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED | IN_Q_OVERFLOW;

struct DirectoryCloser {
    void operator()(DIR *directory) const { ::closedir(directory); }
};

// The text form of a file name; a null text for names that are not UTF-8,
// which no relative path can name.
QString decodedName(const char *name)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(name));
    return decoder.hasError() ? QString() : text;
}

QString key(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C);
}

} // namespace

LocalNames::LocalNames(QString folder) : m_folder(std::move(folder)) {}

QString LocalNames::spelling(const QString &name)
{
    if (itemExists(m_folder + QLatin1Char('/') + name))
        return name;
    // A failed catchUp() may have applied part of the events; open() discards the map and the old
    // watch, so no half-updated state survives.
    if (!m_current || !catchUp())
        open();
    const auto found = m_byKey.constFind(key(name));
    return found == m_byKey.cend() || found->isEmpty() ? QString() : found->first();
}

void LocalNames::open()
{
    // The watch comes first, so that nothing that changes while the folder
    // is read goes unseen.
    m_notifications.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    m_current = m_notifications.isValid()
        && ::inotify_add_watch(m_notifications.get(), QFile::encodeName(m_folder).constData(),
                               kNameEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR)
            >= 0;
    if (!m_current)
        m_notifications.reset();
    readFolder();
}

void LocalNames::readFolder()
{
    // Cleared before the folder is opened, so an unreadable folder yields no names instead of
    // outdated ones.
    m_byKey.clear();
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(QFile::encodeName(m_folder).constData()));
    if (!directory)
        return;
    while (const dirent *item = ::readdir(directory.get())) {
        const QString name = decodedName(item->d_name);
        if (!name.isNull() && name != QLatin1String(".") && name != QLatin1String(".."))
            add(name);
    }
}

bool LocalNames::catchUp()
{
    // read() fails if the next event does not fit, so the buffer has room for 64 events with names
    // of the greatest length.
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = ::read(m_notifications.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // The descriptor does not block: EAGAIN means the queue is empty and the map is up to
        // date.
        if (got < 0 && errno == EAGAIN)
            return true;
        if (got <= 0)
            return false;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Moved on before any continue; len covers the name with its padding, so this lands on
            // the next event.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & kFolderEvents)
                return false;
            const QString name = event->len > 0 ? decodedName(event->name) : QString();
            if (name.isNull())
                continue;
            if (event->mask & (IN_CREATE | IN_MOVED_TO))
                add(name);
            else
                remove(name);
        }
    }
}

void LocalNames::add(const QString &name)
{
    QStringList &names = m_byKey[key(name)];
    // A file created while the folder is being read can turn up both in the read and as an event.
    if (!names.contains(name))
        names.append(name);
}

void LocalNames::remove(const QString &name)
{
    const auto found = m_byKey.find(key(name));
    if (found == m_byKey.end())
        return;
    found->removeAll(name);
    if (found->isEmpty())
        m_byKey.erase(found);
}

} // namespace corvane::localfiles
