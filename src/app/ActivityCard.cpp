/*
 * Shows a log as a column of row widgets and changes that column in place when a new log arrives.
 * setActivity looks for the identifier of the top row in the new log, drops rows from the end,
 * puts new ones in front, and rebuilds the column when the identifier is not found. m_rowWidgets
 * and the layout m_rows hold the same rows in the same order, so each change has to reach both.
 * Rows are matched by identifier alone: a kept row goes on showing the text, mark and time it was
 * made with.
 */
#include "app/ActivityCard.h"

#include "app/CardFrame.h"
#include "app/TextFonts.h"
#include "kit/PlainText.h"
#include "kit/SymbolView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace corvane {

namespace {

// makeRow writes this property, and setActivity and rowIds read it back. A name that differed
// between them would read as a null identifier, and no row would be matched.
const char activityIdProperty[] = "activityId";

// The time of day in hours and minutes, in the user's locale. The C
// locale's short format carries seconds; it gets the plain 24-hour form.
QString timeOfDay(const QDateTime &date)
{
    // The date is converted first, so a line dated 13:05 UTC reads 15:05 for a user two hours
    // ahead.
    const QTime time = date.toLocalTime().time();
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return time.toString(QStringLiteral("HH:mm"));
    return locale.toString(time, QLocale::ShortFormat);
}

QWidget *emptyState(QWidget *parent)
{
    auto *empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("activityEmpty"));
    auto *stack = new QVBoxLayout(empty);
    stack->setContentsMargins(0, 25, 0, 25);
    stack->setSpacing(8);
    auto *tray = new kit::SymbolView(QStringLiteral("tray"), 24);
    tray->setColor(kit::toneColor(empty->palette(), kit::Tone::tertiary));
    stack->addWidget(tray, 0, Qt::AlignHCenter);
    QLabel *first = kit::plainLabel(QStringLiteral("Your uploads will appear here."), kit::TextStyle::body,
                                    kit::Tone::secondary);
    QLabel *second = kit::plainLabel(QStringLiteral("Edit a file in your local folder to get started."),
                                     kit::TextStyle::caption, kit::Tone::tertiary);
    for (QLabel *label : {first, second}) {
        label->setAlignment(Qt::AlignHCenter);
        stack->addWidget(label);
    }
    return empty;
}

} // namespace

// The error flag is tested first, so a failed line gets the orange mark even if its text starts
// with "Uploaded". The upload mark hangs on that exact, case-sensitive beginning: "Uploaded
// index.html" gets the arrow, "uploaded index.html" the dotted circle.
ActivityCard::Mark ActivityCard::mark(const Activity &line)
{
    if (line.error)
        return {QStringLiteral("exclamationmark.circle"), kit::colors::orange};
    if (line.text.startsWith(QLatin1String("Uploaded")))
        return {QStringLiteral("arrow.up.circle"), kit::colors::teal};
    return {QStringLiteral("circle.dotted"), kit::colors::teal};
}

ActivityCard::ActivityCard(QWidget *parent) : QWidget(parent), m_list(new QWidget)
{
    setObjectName(QStringLiteral("activityCard"));
    auto *card = new CardFrame(14, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    auto *heading = new QHBoxLayout;
    heading->addWidget(kit::plainLabel(QStringLiteral("Recent activity"), kit::TextStyle::headline));
    heading->addStretch(1);
    heading->addWidget(captionLabel(QStringLiteral("THIS SESSION"), 9, kit::Weight::medium, 1, kit::Tone::tertiary));
    card->stack()->addLayout(heading);

    m_empty = emptyState(this);
    card->stack()->addWidget(m_empty);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    card->stack()->addWidget(m_list);
    // The card starts in its empty state; setActivity swaps the two widgets once the log has
    // lines.
    m_list->hide();
}

// The row is returned without a parent. The caller has to put it into m_rows, which hands it to
// m_list, and into m_rowWidgets, through which it is later deleted.
QWidget *ActivityCard::makeRow(const Activity &line)
{
    auto *entry = new QWidget;
    entry->setObjectName(QStringLiteral("activityRow"));
    entry->setProperty(activityIdProperty, line.id);
    auto *stack = new QVBoxLayout(entry);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 11, 0, 11);
    row->setSpacing(10);
    const Mark look = mark(line);
    auto *symbol = new kit::SymbolView(look.symbol, 15);
    symbol->setObjectName(QStringLiteral("activitySymbol"));
    symbol->setColor(look.color);
    symbol->setFixedWidth(18);
    QLabel *text = kit::plainLabel(line.text, kit::TextStyle::callout, kit::Tone::primary,
                                   kit::LabelOption::selectable | kit::LabelOption::wraps);
    text->setObjectName(QStringLiteral("activityText"));
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A minimum of 1 overrides the label's own minimum size hint, so a long unbroken file name
    // cannot keep the card from getting narrower. Zero would count as not set.
    text->setMinimumWidth(1);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel *time = kit::plainLabel(timeOfDay(line.date),
                                   kit::TextStyle::caption, kit::Tone::tertiary);
    time->setObjectName(QStringLiteral("activityTime"));
    // Fixed-pitch digits give times with the same number of characters the same width, so they
    // line up from row to row.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(kit::pixelSize(kit::TextStyle::caption));
    time->setFont(digits);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    row->addWidget(time, 0, Qt::AlignTop);
    stack->addLayout(row);
    stack->addWidget(divider());
    return entry;
}

void ActivityCard::clearRows()
{
    // Deleting a widget also takes it out of its parent and layout, so only the list of pointers
    // is left to clear.
    for (QWidget *row : std::as_const(m_rowWidgets))
        delete row;
    m_rowWidgets.clear();
}

void ActivityCard::setActivity(const QUuid &profile, const QList<Activity> &log)
{
    if (profile != m_profile) {
        clearRows();
        m_profile = profile;
    }
    // The rows kept are those of the old top line onwards, when it is still
    // in the log; otherwise every row is made anew.
    qsizetype kept = -1;
    // For rows C, B, A and a new log E, D, C, B, the top row C is found at index 2, so kept is 2:
    // two lines are new above it.
    if (!m_rowWidgets.isEmpty()) {
        const QUuid top = m_rowWidgets.first()->property(activityIdProperty).toUuid();
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log.at(i).id == top) {
                kept = i;
                break;
            }
        }
    }
    // With no match, kept = 0 makes the insertion loop below run zero times, and the last loop
    // appends a row for each line. An empty log also comes through here and leaves no rows.
    if (kept < 0) {
        clearRows();
        kept = 0;
    }
    // Lines that fell off the end.
    const qsizetype keep = std::min<qsizetype>(m_rowWidgets.size(), log.size() - kept);
    // In the example keep is min(3, 4 - 2) = 2, so row A is deleted and C and B stay.
    while (m_rowWidgets.size() > keep)
        delete m_rowWidgets.takeLast();
    // Lines added on top, oldest of them last inserted at the top.
    for (qsizetype i = kept - 1; i >= 0; --i) {
        QWidget *row = makeRow(log.at(i));
        m_rows->insertWidget(0, row);
        m_rowWidgets.prepend(row);
    }
    // Rows for lines at the end that were not shown yet (a full rebuild).
    for (qsizetype i = m_rowWidgets.size(); i < log.size(); ++i) {
        // By now the rows cover the first m_rowWidgets.size() lines of the log, so appending from
        // that index keeps row i on line i.
        QWidget *row = makeRow(log.at(i));
        m_rows->addWidget(row);
        m_rowWidgets.append(row);
    }
    m_empty->setVisible(log.isEmpty());
    m_list->setVisible(!log.isEmpty());
}

QList<QUuid> ActivityCard::rowIds() const
{
    QList<QUuid> ids;
    for (const QWidget *row : m_rowWidgets)
        ids.append(row->property(activityIdProperty).toUuid());
    return ids;
}

} // namespace corvane
