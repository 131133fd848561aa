#pragma once

// What a forked child wrote into a pipe, read on the parent's side.

#include <QByteArray>

#include <unistd.h>

namespace corvane::test {

// Reads the descriptor to its end (the child's exit closes the other end),
// then closes it.
inline QByteArray readToEnd(int fd)
{
    QByteArray data;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    ::close(fd);
    return data;
}

} // namespace corvane::test
