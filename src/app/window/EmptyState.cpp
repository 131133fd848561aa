/*
 * Lays out the page that invites a person to create a first profile: a centred column of icon
 * tile, title, message, button and two facts. Everything is built once in the constructor, and the
 * widgets made without a parent get theirs when their layout is installed or nested in the page's.
 * The page holds no state and knows nothing of the model; its button only re-emits as
 * createRequested(), which the owner connects to whatever opens the editor.
 */
#include "app/window/EmptyState.h"

#include "kit/Icons.h"
#include "kit/PlainText.h"
#include "kit/ProminentButton.h"
#include "kit/SymbolView.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int tileSide = 116;
constexpr qreal tileRadius = 30;
constexpr double tileOpacity = 0.1;
constexpr int tileSymbolSize = 56;

// The square tile, tinted teal, with rounded corners and the folder on it.
class IconTile final : public QWidget {
public:
    IconTile()
    {
        setFixedSize(tileSide, tileSide);
        auto *layout = new QVBoxLayout(this);
        auto *symbol = new kit::SymbolView(kit::Symbol::folderBadgeArrowUp, tileSymbolSize);
        symbol->setColor(kit::colors::teal);
        layout->addWidget(symbol, 0, Qt::AlignCenter);
    }

protected:
    // Paints only the background; the symbol is a child widget and so is drawn on top of it.
    // Filling the path without a pen leaves no outline. With a side of 116 and a radius of 30,
    // each edge keeps a straight run of 56.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), tileRadius, tileRadius);
        painter.fillPath(tile, kit::withAlpha(kit::colors::teal, tileOpacity));
    }
};

// Makes one small symbol with its caption beside it. The returned widget has no parent, so the
// caller must put it in a layout that takes it over.
QWidget *fact(const QString &text, kit::Symbol symbol)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *mark = new kit::SymbolView(symbol, 13);
    // The colour is read from the palette once, here, not on each paint.
    mark->setColor(kit::toneColor(mark->palette(), kit::Tone::secondary));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addWidget(kit::plainLabel(text, kit::TextStyle::caption, kit::Tone::secondary), 0, Qt::AlignVCenter);
    return box;
}

} // namespace

EmptyState::EmptyState(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(18);
    // This stretch and the equal one at the end share the spare height, which keeps the content
    // vertically centred.
    stack->addStretch(1);
    stack->addWidget(new IconTile, 0, Qt::AlignHCenter);

    QLabel *title = kit::plainLabel(QStringLiteral("Save locally. Ship automatically."), kit::TextStyle::emptyTitle);
    stack->addWidget(title, 0, Qt::AlignHCenter);

    // The two lines of the message, 5 apart.
    auto *message = new QVBoxLayout;
    message->setSpacing(5);
    for (const QString &line : {QStringLiteral("Connect your project folder to a web server."),
                                QStringLiteral("Corvane takes care of the uploads.")})
        message->addWidget(kit::plainLabel(line, kit::TextStyle::body, kit::Tone::secondary), 0, Qt::AlignHCenter);
    stack->addLayout(message);

    auto *create = new QPushButton(QStringLiteral("Create your first profile"));
    create->setObjectName(QStringLiteral("createFirstProfileButton"));
    // White on the teal of the prominent button.
    kit::setSymbol(create, kit::Symbol::plus, Qt::white);
    kit::makeProminent(create, kit::colors::teal, 12, 5);
    create->setCursor(Qt::PointingHandCursor);
    // Comes on top of the column's own spacing: 18 + 10 puts 28 between message and button, and
    // the 16 further down makes 34 above the facts.
    stack->addSpacing(10);
    stack->addWidget(create, 0, Qt::AlignHCenter);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(22);
    // Equal stretches on both sides keep the two facts together in the middle of the row.
    facts->addStretch(1);
    facts->addWidget(fact(QStringLiteral("FTP & FTPS"), kit::Symbol::network));
    facts->addWidget(fact(QStringLiteral("Keyring passwords"), kit::Symbol::key));
    facts->addStretch(1);
    stack->addSpacing(16);
    stack->addLayout(facts);
    stack->addStretch(1);

    connect(create, &QPushButton::clicked, this, &EmptyState::createRequested);
}

} // namespace corvane
