/*
 * Builds the card that shows a profile's local folder above its remote one, joined by a thin
 * connector, with the protocol, the port and two buttons. setProfile() replaces everything that
 * depends on the profile and keeps its id and local folder for the buttons. Their handlers act
 * outside the card: one opens the folder and gives a failure to the model as an alert, the other
 * emits a signal of Notifications with the profile's id.
 */
#include "app/detail/RoutesCard.h"

#include "app/detail/CardFrame.h"
#include "app/window/FolderOpener.h"
#include "app/window/Notifications.h"
#include "app/detail/PathText.h"
#include "engine/AppModel.h"
#include "kit/PlainText.h"
#include "kit/ProminentButton.h"
#include "kit/ProtocolSymbol.h"
#include "kit/SymbolView.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int iconColumn = 25;
// The space between the two routes, and how much of it the connector
// between them takes back on each side.
constexpr int rowSpacing = 15;
// A stack has one spacing for all its items, so the pull is taken off that: 15 - 6 = 9 pixels
// remain above the connector and 9 below it.
constexpr int connectorPull = 6;
constexpr QSize connectorSize(1, 15);

kit::SymbolView *routeIcon(kit::Symbol symbol)
{
    auto *icon = new kit::SymbolView(symbol, 22);
    icon->setColor(kit::colors::teal);
    // Both routes' icons take the same column whatever their symbol's width, so the texts of both
    // start at the same edge, 25 + 14 = 39 pixels in.
    icon->setFixedWidth(iconColumn);
    return icon;
}

// The thin teal line of the connector.
class ConnectorLine final : public QWidget {
public:
    ConnectorLine() { setFixedSize(connectorSize); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kit::withAlpha(kit::colors::teal, 0.3));
    }
};

} // namespace

// The widgets that setProfile() updates are members; captions and layouts that stay the same are
// locals. They are made without a parent and get one when their layout joins the card's stack.
RoutesCard::RoutesCard(AppModel &model, Notifications &notifications, QWidget *parent)
    : QWidget(parent), m_model(model), m_notifications(notifications),
      m_localPath(new PathText(QStringLiteral("localFolderPath"))),
      m_protocol(kit::plainLabel(QString(), kit::TextStyle::caption2, kit::Tone::secondary)),
      m_protocolSymbol(new kit::SymbolView(std::nullopt, 11)),
      m_port(kit::plainLabel(QString(), kit::TextStyle::caption2, kit::Tone::secondary)),
      m_remotePath(new PathText(QStringLiteral("remoteFolderPath"))),
      m_editContents(new QPushButton(QStringLiteral("Edit sync contents…")))
{
    setObjectName(QStringLiteral("routesCard"));
    // The routes stand rowSpacing apart, the connector pulled closer to both.
    auto *card = new CardFrame(rowSpacing - connectorPull, this);
    auto *outer = new QVBoxLayout(this);
    // The card fills this widget to its edges; the padding inside comes from the CardFrame.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    // The local route.
    auto *open = new QPushButton(QStringLiteral("Open in File Manager"));
    open->setObjectName(QStringLiteral("openInFileManagerButton"));
    kit::makeLink(open, kit::colors::blue);
    open->setFont(kit::font(kit::TextStyle::caption));
    open->setToolTip(QStringLiteral("Open this local folder in the file manager"));
    auto *localTexts = new QVBoxLayout;
    localTexts->setSpacing(5);
    localTexts->addWidget(kit::plainLabel(QStringLiteral("LOCAL FOLDER"), kit::TextStyle::fieldCaption, kit::Tone::secondary));
    localTexts->addWidget(m_localPath);
    auto *local = new QHBoxLayout;
    local->setSpacing(14);
    local->addWidget(routeIcon(kit::Symbol::laptopcomputer), 0, Qt::AlignTop);
    // The path gets all the width that the icon and the button leave, and wraps within it.
    local->addLayout(localTexts, 1);
    local->addSpacing(10);
    local->addWidget(open, 0, Qt::AlignTop);
    card->stack()->addLayout(local);

    // The connector, pulled closer to both routes.
    auto *connector = new QHBoxLayout;
    // Puts the line under the middle of the icons: 12 pixels, the line's 1 and another 12 make up
    // the icon column's 25. A change of iconColumn needs a change here too.
    connector->setContentsMargins(12, 0, 0, 0);
    connector->addWidget(new ConnectorLine, 0, Qt::AlignVCenter);
    connector->addSpacing(6);
    connector->addWidget(kit::plainLabel(QStringLiteral("New and changed files upload here"),
                                         kit::TextStyle::caption, kit::Tone::secondary),
                         1, Qt::AlignVCenter);
    card->stack()->addLayout(connector);

    // The remote route.
    m_protocol->setObjectName(QStringLiteral("protocolLabel"));
    m_protocolSymbol->setObjectName(QStringLiteral("protocolSymbol"));
    m_protocolSymbol->setColor(kit::toneColor(m_protocolSymbol->palette(), kit::Tone::secondary));
    m_port->setObjectName(QStringLiteral("portLabel"));
    auto *facts = new QHBoxLayout;
    facts->setSpacing(10);
    auto *protocol = new QHBoxLayout;
    protocol->setSpacing(4);
    protocol->addWidget(m_protocolSymbol);
    protocol->addWidget(m_protocol);
    facts->addLayout(protocol);
    facts->addWidget(m_port);
    // This text is the same for every profile, so setProfile() leaves it alone and no member is
    // kept for it.
    QLabel *deletions = kit::plainLabel(QStringLiteral("Local deletions kept on server"), kit::TextStyle::caption2,
                                        kit::Tone::secondary);
    facts->addWidget(deletions);
    // The facts are never cut short.
    for (QLabel *fact : {m_protocol, m_port, deletions})
        fact->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *firstLine = new QHBoxLayout;
    firstLine->setSpacing(12);
    firstLine->addWidget(kit::plainLabel(QStringLiteral("REMOTE FOLDER"), kit::TextStyle::fieldCaption, kit::Tone::secondary));
    // Pushes the facts to the right edge, while the caption stays at the left.
    firstLine->addStretch(1);
    firstLine->addLayout(facts);

    m_editContents->setObjectName(QStringLiteral("editSyncContentsButton"));
    m_editContents->setFont(kit::font(kit::TextStyle::caption));
    // The button keeps its own size, so a long remote path wraps instead of squeezing it.
    m_editContents->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *secondLine = new QHBoxLayout;
    secondLine->setSpacing(14);
    secondLine->addWidget(m_remotePath, 1, Qt::AlignTop);
    secondLine->addWidget(m_editContents, 0, Qt::AlignTop);

    auto *remoteTexts = new QVBoxLayout;
    remoteTexts->setSpacing(5);
    remoteTexts->addLayout(firstLine);
    remoteTexts->addLayout(secondLine);
    auto *remote = new QHBoxLayout;
    remote->setSpacing(14);
    remote->addWidget(routeIcon(kit::Symbol::serverRack), 0, Qt::AlignTop);
    remote->addLayout(remoteTexts, 1);
    // The nested layouts were filled before they had a widget; adding the outermost one here gives
    // all their widgets the card as parent.
    card->stack()->addLayout(remote);

    connect(open, &QPushButton::clicked, this, [this] {
        // The folder is read at the click, not when the connection is made, so the button opens
        // that of the profile shown at that time. A returned text is the failure to show; without
        // one there is no alert.
        if (const std::optional<QString> failure = openFolderInFileManager(m_localFolder))
            m_model.setAlert(*failure);
    });
    connect(m_editContents, &QPushButton::clicked, this, [this] {
        // Before the first setProfile() the id is null and nothing is emitted. The card only
        // announces the wish to edit, and whoever is connected to the signal acts on it.
        if (!m_id.isNull())
            Q_EMIT m_notifications.editCorvaneContents(m_id);
    });
}

QString RoutesCard::syncContentsHelp(const Profile &profile)
{
    return profile.syncContentsSummary();
}

void RoutesCard::setProfile(const Profile &profile)
{
    m_id = profile.id;
    m_localFolder = profile.localFolder;
    // PathText returns early when it already shows this path, so a repeated call with the same
    // folder lays nothing out again.
    m_localPath->setText(profile.localFolder);
    m_protocol->setText(rawValue(profile.transport));
    m_protocolSymbol->setSymbol(kit::protocolSymbol(profile.transport));
    m_port->setText(QStringLiteral("Port ") + QString::number(profile.port));
    m_remotePath->setText(profile.remoteFolder);
    // The summary of the sync contents appears only as the button's tool tip, so it has to be
    // renewed with the profile like the visible texts.
    m_editContents->setToolTip(syncContentsHelp(profile));
}

} // namespace corvane
