#include "app/sheets/ReviewDate.h"

#include <QDateTime>
#include <QList>

#include <algorithm>

namespace corvane {

namespace {

// One part of a date-time format: a field ("dddd", "MMM", "AP", "t") or the
// literal text between two fields, quotes included.
struct FormatPart {
    QString text;
    bool field = false;
};

bool isFieldLetter(QChar c)
{
    return QStringView(u"dMyhHmszaAt").contains(c);
}

QList<FormatPart> formatParts(const QString &format)
{
    QList<FormatPart> parts;
    const auto literal = [&]() -> QString & {
        if (parts.isEmpty() || parts.last().field)
            parts.append({QString(), false});
        return parts.last().text;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            // Quoted text up to the closing quote; '' inside stands for a quote.
            qsizetype end = i + 1;
            while (end < format.size()) {
                const bool quote = format.at(end) == u'\'';
                if (quote && end + 1 < format.size() && format.at(end + 1) == u'\'') {
                    end += 2;
                    continue;
                }
                ++end;
                if (quote)
                    break;
            }
            literal() += format.mid(i, end - i);
            i = end;
        } else if (isFieldLetter(c)) {
            qsizetype end = i + 1;
            while (end < format.size() && format.at(end) == c)
                ++end;
            // "AP" and "ap": one field.
            if ((c == u'A' || c == u'a') && end < format.size() && format.at(end).toLower() == u'p')
                ++end;
            parts.append({format.mid(i, end - i), true});
            i = end;
        } else {
            literal() += c;
            ++i;
        }
    }
    return parts;
}

QString joined(const QList<FormatPart> &parts)
{
    QString format;
    for (const FormatPart &part : parts)
        format += part.text;
    return format;
}

// What ends a literal before a dropped last field and goes with it: spaces,
// commas, dashes and opening brackets, never a full stop (Hungarian and
// German days end in one) or quoted text.
void dropTrailingSeparators(QString &literal)
{
    while (!literal.isEmpty()) {
        const QChar c = literal.back();
        const bool separator = c.isSpace()
            || (c.isPunct() && c != u'.' && c != u'\'' && c.category() != QChar::Punctuation_Close
                && c.category() != QChar::Punctuation_FinalQuote);
        if (!separator)
            return;
        literal.chop(1);
    }
}

// Takes the fields that match out of the format with the separators that
// only they need: a first field with everything up to the next field, a
// last one with everything after it and the separators before it, one in
// between with the literal that follows it.
void dropFields(QList<FormatPart> &parts, bool (*matches)(const QString &field))
{
    for (qsizetype i = 0; i < parts.size();) {
        if (!parts.at(i).field || !matches(parts.at(i).text)) {
            ++i;
            continue;
        }
        const auto isField = [](const FormatPart &part) { return part.field; };
        const bool fieldBefore = std::any_of(parts.cbegin(), parts.cbegin() + i, isField);
        const bool fieldAfter = std::any_of(parts.cbegin() + i + 1, parts.cend(), isField);
        if (!fieldBefore) {
            const qsizetype next = i + 1 < parts.size() && !parts.at(i + 1).field ? i + 2 : i + 1;
            parts.erase(parts.begin(), parts.begin() + next);
            i = 0;
        } else if (!fieldAfter) {
            parts.erase(parts.begin() + i, parts.end());
            if (!parts.last().field)
                dropTrailingSeparators(parts.last().text);
        } else {
            const qsizetype next = !parts.at(i + 1).field ? i + 2 : i + 1;
            parts.erase(parts.begin() + i, parts.begin() + next);
        }
    }
}

bool isWeekday(const QString &field)
{
    return field.startsWith(u'd') && field.size() >= 3;
}

bool isTimeZone(const QString &field)
{
    return field.startsWith(u't');
}

} // namespace

QString reviewDateText(const QDateTime &moment, const QLocale &locale)
{
    // The locale's long date and time ("dddd, MMMM d, yyyy h:mm:ss AP t")
    // without the weekday and the time zone, the month abbreviated.
    QList<FormatPart> parts = formatParts(locale.dateTimeFormat(QLocale::LongFormat));
    dropFields(parts, isWeekday);
    dropFields(parts, isTimeZone);
    for (FormatPart &part : parts) {
        if (part.field && part.text == QLatin1String("MMMM"))
            part.text = QStringLiteral("MMM");
    }
    return locale.toString(moment.toLocalTime(), joined(parts));
}

} // namespace corvane
