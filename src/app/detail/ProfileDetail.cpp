/*
 * Builds the scrolling page of header, cards and footer for one profile and passes that profile on
 * to its sections. display() fills them all and keeps the id; displayStatus() looks that id up in
 * the model, so it has an effect only after display(). It refreshes the status and activity cards
 * and leaves the header and the routes as they are.
 */
#include "app/detail/ProfileDetail.h"

#include "app/detail/ActivityCard.h"
#include "app/detail/DetailHeader.h"
#include "app/detail/RoutesCard.h"
#include "app/detail/StatusCard.h"
#include "engine/AppModel.h"
#include "kit/PlainText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int columnWidth = 1100;
constexpr int margin = 32;
constexpr int sectionSpacing = 24;

QString footerText(bool closingKeepsRunning)
{
    return closingKeepsRunning ? QStringLiteral("Keep Corvane running to sync. Closing this window keeps it in the "
                                                "system tray; quitting stops transfers.")
                               : QStringLiteral("Keep Corvane running to sync. Closing this window quits it and "
                                                "stops transfers.");
}

} // namespace

// The sections are made without a parent. Adding them to the stack gives them to the column, the
// column goes to the page, and setWidget() hands the page to the scroll area, which then owns the
// whole tree.
ProfileDetail::ProfileDetail(AppModel &model, Notifications &notifications, QWidget *parent)
    : QScrollArea(parent), m_model(model), m_header(new DetailHeader(model)), m_status(new StatusCard(model)),
      m_routes(new RoutesCard(model, notifications)), m_activity(new ActivityCard),
      m_footer(kit::plainLabel(footerText(true), kit::TextStyle::caption, kit::Tone::secondary,
                               kit::LabelOption::wraps))
{
    setObjectName(QStringLiteral("profileDetail"));
    setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so the texts wrap to it and no horizontal scroll bar
    // is needed.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundRole(QPalette::Window);

    auto *page = new QWidget;
    page->setBackgroundRole(QPalette::Window);
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);

    auto *column = new QWidget;
    column->setMaximumWidth(columnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(sectionSpacing);
    stack->addWidget(m_header);
    stack->addWidget(m_status);
    stack->addWidget(m_routes);
    stack->addWidget(m_activity);
    m_footer->setObjectName(QStringLiteral("detailFooter"));
    stack->addWidget(m_footer);
    // Takes the height left over in a tall window, so that the sections stay together at the top.
    stack->addStretch(1);

    // The column takes the width up to its maximum; only what is left goes
    // to the two sides, which keeps it centred.
    centring->addStretch(0);
    // On a page 1500 wide the column takes 1100 and each side 200; on one 900 wide it takes all
    // 900. Its margins are inside that width: at 1100 the sections are 1100 - 2 * 32 = 1036 wide.
    centring->addWidget(column, 1);
    centring->addStretch(0);
    setWidget(page);
}

void ProfileDetail::setClosingKeepsRunning(bool keepsRunning)
{
    m_footer->setText(footerText(keepsRunning));
}

void ProfileDetail::display(const Profile &profile)
{
    m_id = profile.id;
    m_header->setProfile(profile);
    m_status->setProfile(profile);
    m_routes->setProfile(profile);
    m_activity->setActivity(profile.id, m_model.status(profile.id).activity);
}

void ProfileDetail::displayStatus()
{
    // The profile is read from the model anew, not kept from display(). When the model has none
    // under this id, the cards keep what they showed last.
    const std::optional<Profile> profile = m_model.profile(m_id);
    if (!profile)
        return;
    m_status->setProfile(*profile);
    m_activity->setActivity(m_id, m_model.status(m_id).activity);
}

} // namespace corvane
