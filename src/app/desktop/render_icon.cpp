// Paints Corvane's icon into OUTPUT/SIZE/corvane.png for every size given:
//   corvane_render_icon OUTPUT SIZE...
// Runs at build time without a display: it only paints into images.

#include "app/desktop/AppIcon.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: corvane_render_icon OUTPUT SIZE...\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "corvane_render_icon: not a size: %s\n", argv[i]);
            return 2;
        }
        const QString folder = output + QLatin1Char('/') + QString::number(size);
        const QString path = folder + QStringLiteral("/corvane.png");
        if (!QDir().mkpath(folder) || !corvane::paintAppIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "corvane_render_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
