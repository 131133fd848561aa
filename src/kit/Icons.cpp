#include "kit/Icons.h"

#include "kit/PaintedSymbol.h"
#include "kit/SymbolIconEngine.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStyle>

namespace corvane::kit {

namespace {

const QHash<QString, QString> &themeNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("folder.badge.gearshape"), QStringLiteral("folder-remote")},
        {QStringLiteral("folder.badge.arrow.up"), QStringLiteral("folder-remote")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
        {QStringLiteral("checklist"), QStringLiteral("edit-select-all")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("lock.open"), QStringLiteral("changes-allow")},
        {QStringLiteral("lock.shield"), QStringLiteral("security-high")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("document-properties")},
        {QStringLiteral("laptopcomputer"), QStringLiteral("computer")},
        {QStringLiteral("server.rack"), QStringLiteral("network-server")},
        {QStringLiteral("network"), QStringLiteral("network-workgroup")},
        {QStringLiteral("key"), QStringLiteral("dialog-password")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("arrow.down.doc"), QStringLiteral("folder-download")},
        {QStringLiteral("tray"), QStringLiteral("document-open-recent")},
    };
    return names;
}

} // namespace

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

QString themeIconName(const QString &symbol)
{
    const QString name = themeNames().value(symbol);
    // The theme's monochrome PNG; "NAME-symbolic" alone finds no file and
    // falls back to the full-colour NAME.
    return name.isEmpty() ? name : name + QStringLiteral("-symbolic.symbolic");
}

QIcon symbolIcon(const QString &symbol, const QColor &color)
{
    if (PaintedSymbol::paints(symbol))
        return PaintedSymbol::icon(symbol, color);
    // Only the very name: for a name it lacks, the theme falls back to the
    // name cut at its last dash, a full-colour icon.
    const QString name = themeIconName(symbol);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return SymbolIconEngine::tinted(symbol, QIcon::fromTheme(name), color);
    return PaintedSymbol::icon(QStringLiteral("circle.dotted"), color);
}

void setSymbol(QAbstractButton *button, const QString &symbol, const QColor &color)
{
    button->setIcon(symbolIcon(symbol, color));
    button->setProperty(symbolProperty, symbol);
}

void setSymbol(QAction *action, const QString &symbol, const QColor &color)
{
    action->setIcon(symbolIcon(symbol, color));
    action->setProperty(symbolProperty, symbol);
}

void setSymbol(QMessageBox *box, const QString &symbol, const QColor &color)
{
    const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    box->setIconPixmap(symbolIcon(symbol, color).pixmap(QSize(size, size), box->devicePixelRatio()));
    box->setProperty(symbolProperty, symbol);
}

} // namespace corvane::kit
