#pragma once

// Small helpers every benchmark program uses.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

namespace corvane::bench {

// Writes data to path, replacing what stood there; throws SystemError.
void writeFile(const QString &path, const QByteArray &data);

double secondsSince(const QElapsedTimer &timer);

// This process's resident memory (VmRSS) in KiB, or -1 when it is not known.
long residentKiB();

// The body of main(): runs benchmark with a QCoreApplication in place and
// returns its exit code, or prints the failure and returns 1 when it throws.
int benchmarkMain(int argc, char *argv[], int (*benchmark)());

} // namespace corvane::bench
