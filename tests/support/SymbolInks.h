#pragma once

// The colours in which the windows draw their symbols, read from the pixels:
// a flat symbol shows one ink, a full-colour icon several.

#include "kit/Icons.h"
#include "kit/SymbolView.h"

#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace corvane::test {

// Whether two colours are one ink: channels at most tolerance apart, what
// premultiplied rounding leaves at the soft edges of a mark.
inline bool sameInk(QRgb a, QRgb b, int tolerance = 10)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The distinct inks, unpremultiplied and opaque, of the pixels that are
// not almost transparent (a faint dot of 40 % secondary grey still counts).
inline QList<QRgb> inksOf(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QList<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) >= 24)
                pixels.append(line[x]);
        }
    }
    // The most opaque first, whose colours are the truest.
    std::stable_sort(pixels.begin(), pixels.end(), [](QRgb a, QRgb b) { return qAlpha(a) > qAlpha(b); });
    QList<QRgb> inks;
    for (const QRgb pixel : pixels) {
        const QRgb ink = qUnpremultiply(pixel) | 0xff000000u;
        // The fainter the pixel, the coarser its colour.
        const int tolerance = std::max(10, 2 * 255 / qAlpha(pixel));
        if (std::none_of(inks.cbegin(), inks.cend(), [&](QRgb known) { return sameInk(known, ink, tolerance); }))
            inks.append(ink);
    }
    return inks;
}

// The opacity of every pixel, row by row: a symbol's shape without its ink.
inline QList<int> shapeOf(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QList<int> shape;
    shape.reserve(image.width() * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            shape.append(qAlpha(image.pixel(x, y)));
    return shape;
}

// The inks' names, for messages.
inline QString inkNames(const QList<QRgb> &inks)
{
    QStringList names;
    for (const QRgb ink : inks)
        names.append(QColor(ink).name());
    return names.join(QLatin1Char(' '));
}

// Whether the picture shows something, all of it in the one ink.
inline bool onlyInk(const QImage &picture, const QColor &ink)
{
    const QList<QRgb> inks = inksOf(picture);
    return inks.size() == 1 && sameInk(inks.first(), ink.rgb());
}

// One symbol on screen: what shows it, and its pixels.
struct ShownSymbol {
    QString where;
    QImage image;
};

// Every symbol the window shows now: the icons of its visible buttons,
// its symbol views and the pictures of its labels (a message box's icon).
inline QList<ShownSymbol> shownSymbols(const QWidget *window)
{
    QList<ShownSymbol> shown;
    const auto name = [](const QWidget *widget) {
        QString where = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                        widget->objectName();
        const auto *tool = qobject_cast<const QToolButton *>(widget);
        const QObject *holder = tool && tool->defaultAction() ? static_cast<const QObject *>(tool->defaultAction())
                                                              : widget;
        const QString symbol = holder->property(kit::symbolProperty).toString();
        return symbol.isEmpty() ? where : where + QStringLiteral(" \"") + symbol + QLatin1Char('"');
    };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->icon().isNull()) {
            const QIcon::Mode mode = button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
            shown.append({name(button), button->icon()
                                            .pixmap(button->iconSize(), button->devicePixelRatioF(), mode)
                                            .toImage()});
        } else if (auto *view = qobject_cast<kit::SymbolView *>(widget); view && !view->symbol().isEmpty()) {
            shown.append({name(view), view->grab().toImage()});
        } else if (auto *label = qobject_cast<QLabel *>(widget); label && !label->pixmap().isNull()) {
            shown.append({name(label), label->pixmap().toImage()});
        }
    }
    return shown;
}

} // namespace corvane::test
