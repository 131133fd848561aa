/*
 * Common ground of the benchmark programs: writing files, timing, reading resident memory, and a
 * main() body that turns exceptions into an exit code.
 */
#include "BenchSupport.h"

#include "model/Errors.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

namespace corvane::bench {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw SystemError(QStringLiteral("cannot write ") + path);
}

double secondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // In "VmRSS:    5124 kB", mid(6) drops the label, trimmed() the padding, and the first
        // word left is 5124.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int benchmarkMain(int argc, char *argv[], int (*benchmark)())
{
    QCoreApplication app(argc, argv);
    try {
        // The benchmark's own code passes through, so it can return, say, 2 for a missing fixture
        // and stay distinct from the 1 of an exception.
        return benchmark();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Benchmark failed: %s\n", qPrintable(debugDescription(error)));
        return 1;
    }
}

} // namespace corvane::bench
