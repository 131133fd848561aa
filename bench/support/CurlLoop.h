#pragma once

// The baseline the server benchmarks measure the transport against: the same
// curl runs, made by a plain shell loop from prepared configuration texts.

#include <QString>
#include <QStringList>

namespace corvane::bench {

// For each i from first up to end, runs one curl per step, in order, with the
// configuration text in "<folder>/<step>-<i>"; output and errors go to
// <folder>/out and <folder>/err. Returns the seconds the loop took, and
// throws SystemError when a run fails.
double runCurlLoop(const QString &folder, const QStringList &steps, qsizetype first, qsizetype end);

} // namespace corvane::bench
