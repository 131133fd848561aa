#pragma once

// Runs check-runner code in a forked child, whose exit ends only
// the child, and collects what it wrote and how it ended.

#include <QByteArray>
#include <QString>

#include <functional>

struct ForkedRun {
    int exitStatus = -1; // -1 when the child did not exit normally
    QByteArray out;
    QByteArray err;
};

// body runs in the child with TMPDIR set to temporaryFolder; a body that
// returns ends the child with status 0.
ForkedRun runForked(const QString &temporaryFolder, const std::function<void()> &body);
