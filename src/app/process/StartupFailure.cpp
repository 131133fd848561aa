/*
 * Reports a failed start on standard error first and then, where the environment names a usable
 * display, in a modal box. failStartup() drives the other two: it asks displayAvailable() about
 * the system environment, and only on a yes builds the QApplication that showStartupFailure()
 * needs.
 */
#include "app/process/StartupFailure.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace corvane {

bool displayAvailable(const QProcessEnvironment &environment)
{
    const bool x = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    const QString platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (platforms.trimmed().isEmpty())
        return x || wayland;
    // Qt tries each platform of the list in turn; one that starts is enough.
    for (const QString &entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        // An entry may carry options after a colon, so only the part before it is compared:
        // "xcb:opt;offscreen" without DISPLAY passes over xcb and returns true at offscreen.
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name == QLatin1String("xcb")) {
            if (x)
                return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return true;
        } else if (!name.isEmpty()) {
            return true;
        }
    }
    return false;
}

void showStartupFailure(const QString &reason, const QString &folder)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Corvane"),
                    reason + QStringLiteral("\n\nData folder: ") + folder, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("startupFailure"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

int failStartup(int &argc, char **argv, const QString &reason, const QString &folder)
{
    // Printed before the display is tried, so the reason is out even if constructing the
    // QApplication ends the process.
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    std::fflush(stderr);
    if (displayAvailable(QProcessEnvironment::systemEnvironment())) {
        QApplication application(argc, argv);
        showStartupFailure(reason, folder);
    }
    return 1;
}

} // namespace corvane
