#include "kit/Icons.h"

#include "kit/PaintedSymbol.h"
#include "kit/SymbolIconEngine.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStyle>

namespace corvane::kit {

void installIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList system =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    for (const QString &path : system) {
        if (!paths.contains(path))
            paths.append(path);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
}

QString themeIconName(Symbol symbol)
{
    const char *name = symbolRow(symbol).themeIcon;
    // The theme's monochrome PNG; "NAME-symbolic" alone finds no file and
    // falls back to the full-colour NAME.
    return name ? QLatin1String(name) + QStringLiteral("-symbolic.symbolic") : QString();
}

QIcon symbolIcon(Symbol symbol, const QColor &color)
{
    if (PaintedSymbol::paints(symbol))
        return PaintedSymbol::icon(symbol, color);
    // Only the very name: for a name it lacks, the theme falls back to the
    // name cut at its last dash, a full-colour icon.
    const QString name = themeIconName(symbol);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return SymbolIconEngine::tinted(symbol, QIcon::fromTheme(name), color);
    return PaintedSymbol::icon(Symbol::circleDotted, color);
}

void setSymbol(QAbstractButton *button, Symbol symbol, const QColor &color)
{
    button->setIcon(symbolIcon(symbol, color));
    button->setProperty(symbolProperty, symbolName(symbol));
}

void setSymbol(QAction *action, Symbol symbol, const QColor &color)
{
    action->setIcon(symbolIcon(symbol, color));
    action->setProperty(symbolProperty, symbolName(symbol));
}

void setSymbol(QMessageBox *box, Symbol symbol, const QColor &color)
{
    const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    box->setIconPixmap(symbolIcon(symbol, color).pixmap(QSize(size, size), box->devicePixelRatio()));
    box->setProperty(symbolProperty, symbolName(symbol));
}

} // namespace corvane::kit
