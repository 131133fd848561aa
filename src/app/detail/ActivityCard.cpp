/*
 * Presents an activity log as a titled card holding both an empty-state message and a list, of
 * which setActivity() shows one at a time. The log goes into the model, and the list takes its
 * rows from there.
 */
#include "app/detail/ActivityCard.h"

#include "app/detail/CardFrame.h"
#include "engine/StatusTexts.h"
#include "kit/PlainText.h"
#include "kit/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

QWidget *emptyState(QWidget *parent)
{
    auto *empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("activityEmpty"));
    auto *stack = new QVBoxLayout(empty);
    stack->setContentsMargins(0, 25, 0, 25);
    stack->setSpacing(8);
    auto *tray = new kit::SymbolView(kit::Symbol::tray, 24);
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

ActivityCard::Mark ActivityCard::mark(const Activity &line)
{
    // The error flag is tested before the text, so a failed line gets the orange mark even if it
    // starts with the uploaded wording. Lines that match neither test get the dotted circle.
    if (line.error)
        return {kit::Symbol::exclamationmarkCircle, kit::colors::orange};
    if (line.text.startsWith(activityTexts::uploaded))
        return {kit::Symbol::arrowUpCircle, kit::colors::teal};
    return {kit::Symbol::circleDotted, kit::colors::teal};
}

// The model takes the list as its parent, so m_list has to stay declared before m_rows: members
// are initialised in order of declaration. The list itself gets a parent when it joins the card's
// layout.
ActivityCard::ActivityCard(QWidget *parent)
    : QWidget(parent), m_list(new ActivityList), m_rows(new ActivityListModel(m_list))
{
    setObjectName(QStringLiteral("activityCard"));
    auto *card = new CardFrame(14, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    auto *heading = new QHBoxLayout;
    heading->addWidget(kit::plainLabel(QStringLiteral("Recent activity"), kit::TextStyle::headline));
    heading->addStretch(1);
    heading->addWidget(kit::plainLabel(QStringLiteral("THIS SESSION"), kit::TextStyle::sessionCaption, kit::Tone::tertiary));
    card->stack()->addLayout(heading);

    m_empty = emptyState(this);
    card->stack()->addWidget(m_empty);
    m_list->setModel(m_rows);
    // The card starts out as it looks for an empty log, until setActivity() is called.
    m_list->hide();
    card->stack()->addWidget(m_list);
}

void ActivityCard::setActivity(const QUuid &profile, const QList<Activity> &log)
{
    // The model is filled first, so the list already has its new rows when it becomes visible.
    m_rows->setLog(profile, log);
    m_empty->setVisible(log.isEmpty());
    m_list->setVisible(!log.isEmpty());
}

QList<QUuid> ActivityCard::rowIds() const
{
    QList<QUuid> ids;
    // Read back from the model, so the result follows the order of its rows.
    for (int row = 0; row < m_rows->rowCount(); ++row)
        ids.append(m_rows->index(row).data(ActivityListModel::idRole).toUuid());
    return ids;
}

} // namespace corvane
