#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <span>

class QPainter;

namespace corvane::kit {

// Every symbol the windows show. Each has one row in the symbol table
// (Symbol.cpp): its name, and where its mark comes from.
enum class Symbol {
    folder,
    folderFill,
    folderBadgeGearshape,
    folderBadgeArrowUp,
    doc,
    checklist,
    arrowClockwise,
    lockOpen,
    lockShield,
    plus,
    trash,
    sliderHorizontal3,
    laptopcomputer,
    serverRack,
    network,
    key,
    exclamationmarkTriangle,
    arrowDownDoc,
    tray,
    circleFill,
    circleDotted,
    exclamationmarkCircle,
    exclamationmarkCircleFill,
    checkmarkCircleFill,
    arrowTriangle2Circlepath,
    arrowUpCircle,
    plusCircle,
    pauseFill,
    playFill,
    chevronRight,
    chevronDown,
};
// The last of the enumeration; a symbol added after it moves this too.
inline constexpr Symbol lastSymbol = Symbol::chevronDown;

// Draws a mark into a square in a colour, with the pen width of a thin line
// at that size; the painter is saved, antialiased and restored around it.
using SymbolPainter = void (*)(QPainter &painter, const QRectF &square, const QColor &color, qreal line);

// One row of the symbol table. A symbol is either painted by the kit or
// taken from the icon theme, never both.
struct SymbolRow {
    Symbol symbol;
    // The name that the "symbol" property and the tests read
    // ("exclamationmark.circle").
    const char *name;
    // The theme icon whose monochrome form shows the symbol ("user-trash"),
    // or null for a painted one.
    const char *themeIcon;
    // How the kit paints it, or null for a themed one.
    SymbolPainter painter;
};

// The table, one row per symbol in the order of the enumeration.
std::span<const SymbolRow> symbolRows();
const SymbolRow &symbolRow(Symbol symbol);

QString symbolName(Symbol symbol);

// The symbol in a variant, for an item role: value<Symbol>() gives it back,
// toString() reads its name.
QVariant symbolVariant(Symbol symbol);

} // namespace corvane::kit
