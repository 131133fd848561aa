/*
 * Picks the collation locale first, then switches on number-aware, case-blind comparison, which
 * compare() and the sort built on it use.
 */
#include "transport/FinderOrder.h"

#include <QLocale>

namespace corvane {

namespace {

QLocale collationLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

FinderOrder::FinderOrder()
    : m_collator(collationLocale())
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

} // namespace corvane
