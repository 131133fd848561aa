/*
 * Builds one shell script out of the steps, runs it over a range of indexes and times it, the
 * shell's start included.
 */
#include "CurlLoop.h"

#include "BenchSupport.h"

#include "model/Errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace corvane::bench {

double runCurlLoop(const QString &folder, const QStringList &steps, qsizetype first, qsizetype end)
{
    // After -c and the script, sh numbers its arguments from $0: the folder is $0, first is $1 and
    // end is $2. With 20 and 40, i runs from 20 to 39.
    QString script = QStringLiteral("i=$1; while [ $i -lt $2 ]; do ");
    // Each run overwrites out and err, and the loop exits at the first failure, so err still holds
    // the failing run's messages.
    for (const QString &step : steps)
        script += QStringLiteral("/usr/bin/curl --disable --config - <\"$0/%1-$i\" >\"$0/out\" 2>\"$0/err\" || exit 1; ")
                      .arg(step);
    script += QStringLiteral("i=$((i + 1)); done");

    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), script, folder, QString::number(first), QString::number(end)});
    shell.waitForFinished(-1);
    const double elapsed = secondsSince(timer);
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
        QFile err(folder + QStringLiteral("/err"));
        const QByteArray curlErrors = err.open(QIODevice::ReadOnly) ? err.readAll() : QByteArray();
        throw SystemError(QStringLiteral("the curl loop failed: ")
                          + QString::fromUtf8(curlErrors + shell.readAllStandardError()));
    }
    return elapsed;
}

} // namespace corvane::bench
