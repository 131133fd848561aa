/*
 * Keeps one constant table that gives each symbol its name and the source of its mark, a theme
 * icon name or a painter function. Lookups index the table directly with the enumeration's value,
 * so the order of the rows matters, and a compile-time check guards it. Variants hold the symbol
 * itself; its name is produced by a converter when a string is asked for.
 */
#include "kit/Symbol.h"

#include "kit/SymbolPainters.h"

#include <QMetaType>

#include <iterator>

namespace corvane::kit {

namespace {

// Two symbols may share a theme icon, as folder and folderFill do, so a theme name does not
// identify a symbol.
constexpr SymbolRow table[] = {
    // Taken from the icon theme.
    {Symbol::folder, "folder", "folder", nullptr},
    {Symbol::folderFill, "folder.fill", "folder", nullptr},
    {Symbol::folderBadgeGearshape, "folder.badge.gearshape", "folder-remote", nullptr},
    {Symbol::folderBadgeArrowUp, "folder.badge.arrow.up", "folder-remote", nullptr},
    {Symbol::doc, "doc", "text-x-generic", nullptr},
    {Symbol::checklist, "checklist", "edit-select-all", nullptr},
    {Symbol::arrowClockwise, "arrow.clockwise", "view-refresh", nullptr},
    {Symbol::lockOpen, "lock.open", "changes-allow", nullptr},
    {Symbol::lockShield, "lock.shield", "security-high", nullptr},
    {Symbol::plus, "plus", "list-add", nullptr},
    {Symbol::trash, "trash", "user-trash", nullptr},
    {Symbol::sliderHorizontal3, "slider.horizontal.3", "document-properties", nullptr},
    {Symbol::laptopcomputer, "laptopcomputer", "computer", nullptr},
    {Symbol::serverRack, "server.rack", "network-server", nullptr},
    {Symbol::network, "network", "network-workgroup", nullptr},
    {Symbol::key, "key", "dialog-password", nullptr},
    {Symbol::exclamationmarkTriangle, "exclamationmark.triangle", "dialog-warning", nullptr},
    {Symbol::arrowDownDoc, "arrow.down.doc", "folder-download", nullptr},
    {Symbol::tray, "tray", "document-open-recent", nullptr},
    // Painted by the kit.
    {Symbol::circleFill, "circle.fill", nullptr, painters::circleFill},
    {Symbol::circleDotted, "circle.dotted", nullptr, painters::circleDotted},
    {Symbol::exclamationmarkCircle, "exclamationmark.circle", nullptr, painters::exclamationmarkCircle},
    {Symbol::exclamationmarkCircleFill, "exclamationmark.circle.fill", nullptr, painters::exclamationmarkCircleFill},
    {Symbol::checkmarkCircleFill, "checkmark.circle.fill", nullptr, painters::checkmarkCircleFill},
    {Symbol::arrowTriangle2Circlepath, "arrow.triangle.2.circlepath", nullptr, painters::circlingArrows},
    {Symbol::arrowUpCircle, "arrow.up.circle", nullptr, painters::arrowUpCircle},
    {Symbol::plusCircle, "plus.circle", nullptr, painters::plusCircle},
    {Symbol::pauseFill, "pause.fill", nullptr, painters::pauseFill},
    {Symbol::playFill, "play.fill", nullptr, painters::playFill},
    {Symbol::chevronRight, "chevron.right", nullptr, painters::chevronRight},
    {Symbol::chevronDown, "chevron.down", nullptr, painters::chevronDown},
};

// Each row sits at its symbol's place and has exactly one source of its mark.
constexpr bool wellFormed()
{
    for (std::size_t i = 0; i < std::size(table); ++i) {
        // Comparing the two null tests rejects a row with both sources (false == false) as well as
        // a row with neither (true == true).
        if (table[i].symbol != Symbol(i) || (table[i].themeIcon == nullptr) == (table[i].painter == nullptr))
            return false;
    }
    // Catches rows missing at the end, which the loop cannot notice: without the chevronDown row
    // the other 30 still match, but lastSymbol + 1 is 31.
    return std::size(table) == std::size_t(lastSymbol) + 1;
}
static_assert(wellFormed(), "one row per symbol, in the order of the enumeration, themed or painted");

} // namespace

std::span<const SymbolRow> symbolRows()
{
    // The span views static storage, so it stays valid for the whole run.
    return table;
}

const SymbolRow &symbolRow(Symbol symbol)
{
    // The index is not checked: symbol must be one of the enumerators.
    return table[std::size_t(symbol)];
}

QString symbolName(Symbol symbol)
{
    return QLatin1String(symbolRow(symbol).name);
}

QVariant symbolVariant(Symbol symbol)
{
    // A static local registers the converter once, on the first call; Qt refuses a second
    // registration for the same pair of types. The variant's toString() reaches symbolName()
    // through it.
    static const bool readsAsName = QMetaType::registerConverter<Symbol, QString>(&symbolName);
    Q_UNUSED(readsAsName);
    return QVariant::fromValue(symbol);
}

} // namespace corvane::kit
