// The review sheet's dates in every locale Qt knows: the locale's own date
// and time, the month abbreviated and the seconds kept, without the weekday
// or the time zone, and never a separator doubled or left at an end.

#include "app/sheets/ReviewDate.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Saturday, 19 December 2026, 08:51:47 in the local time zone: seconds,
// minutes, hours, day, month and year all differ.
const QDateTime moment(QDate(2026, 12, 19), QTime(8, 51, 47));

// A character that separates parts and cannot end a text: a space, a
// comma or colon of any script, a dash or an opening bracket. A full stop
// can: abbreviations end in one ("a. m.", "ч.").
bool isSeparator(QChar c)
{
    return c.isSpace() || QStringView(u",:;\u060C\u3001\uFF0C\u1363\u2E41").contains(c)
        || c.category() == QChar::Punctuation_Dash || c.category() == QChar::Punctuation_Open;
}

TEST(ReviewDateText, ExactTextsOfCommonLocales)
{
    const struct {
        const char *locale;
        const char *text;
    } cases[] = {
        {"C", "19 Dec 2026 08:51:47"},
        {"en_US", "Dec 19, 2026 8:51:47 AM"},
        {"en_GB", "19 Dec 2026 08:51:47"},
        {"de_DE", "19. Dez. 2026 08:51:47"},
        // The weekday after the date: its separator goes with it.
        {"hu_HU", "2026. dec. 19., 8:51:47"},
        {"lt_LT", "2026 m. gruod. 19 d., 08:51:47"},
    };
    for (const auto &expected : cases) {
        EXPECT_EQ(reviewDateText(moment, QLocale(QString::fromLatin1(expected.locale))),
                  QString::fromUtf8(expected.text))
            << expected.locale;
    }
}

TEST(ReviewDateText, EveryLocaleGivesAWholeDateWithSecondsAndNoStraySeparator)
{
    // Commas of the Latin, Arabic, CJK, full-width, Ethiopic and Adlam scripts.
    const QString comma = QStringLiteral("[,\u060C\u3001\uFF0C\u1363\u2E41]");
    const QRegularExpression doubledComma(comma + QStringLiteral("\\s*") + comma);
    const QRegularExpression emptyBrackets(QStringLiteral("[(\\[]\\s*[)\\]]"));
    const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(locales.size(), 500);
    const QString zone = moment.timeZoneAbbreviation();
    for (const QLocale &locale : locales) {
        const QString text = reviewDateText(moment, locale);
        const std::string name
            = (locale.name() + QLatin1Char(' ') + locale.bcp47Name() + QStringLiteral(": ") + text).toStdString();
        ASSERT_FALSE(text.isEmpty()) << name;
        EXPECT_FALSE(doubledComma.match(text).hasMatch()) << name;
        EXPECT_FALSE(emptyBrackets.match(text).hasMatch()) << name;
        EXPECT_FALSE(text.contains(QStringLiteral("  "))) << name;
        EXPECT_FALSE(text.front().isPunct() || text.front().isSpace()) << name;
        EXPECT_FALSE(isSeparator(text.back())) << name;
        EXPECT_TRUE(text.contains(locale.toString(47))) << name << ": seconds";
        EXPECT_FALSE(text.contains(locale.dayName(6, QLocale::LongFormat))) << name << ": weekday";
        if (!zone.isEmpty()) {
            EXPECT_FALSE(text.contains(zone)) << name << ": time zone";
        }
        const QString fullMonth = locale.monthName(12, QLocale::LongFormat);
        const QString shortMonth = locale.monthName(12, QLocale::ShortFormat);
        if (!shortMonth.contains(fullMonth)) {
            EXPECT_FALSE(text.contains(fullMonth)) << name << ": month not abbreviated";
        }
    }
}

} // namespace
