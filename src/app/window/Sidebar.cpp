#include "app/window/Sidebar.h"

#include "app/desktop/AppIcon.h"
#include "app/detail/StatusLook.h"
#include "engine/AppModel.h"
#include "kit/ElidedLabel.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"
#include "kit/SymbolView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace corvane {

namespace {

const char profileIdProperty[] = "profileId";

QWidget *header()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(20, 24, 20, 28);
    row->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(appIcon().pixmap(29, 29));
    icon->setFixedSize(29, 29);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(kit::plainLabel(QStringLiteral("Corvane"), kit::TextStyle::headline));
    names->addWidget(kit::plainLabel(QStringLiteral("LOCAL → SERVER"), kit::TextStyle::brandCaption, kit::Tone::secondary));
    row->addLayout(names, 1);
    return box;
}

// One profile's row: folder, name over status title, and the dot.
QWidget *makeRow(const QUuid &id)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("profileRow"));
    row->setProperty(profileIdProperty, id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->setSpacing(10);
    auto *folder = new kit::SymbolView(kit::Symbol::folderFill, kit::pixelSize(kit::TextStyle::title3) + 3);
    folder->setColor(kit::colors::teal);
    layout->addWidget(folder, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *name = new kit::ElidedLabel;
    kit::applyTextStyle(name, kit::TextStyle::body, kit::Tone::primary, kit::Weight::medium);
    name->setObjectName(QStringLiteral("profileName"));
    texts->addWidget(name);
    QLabel *title = kit::plainLabel(QString(), kit::TextStyle::caption, kit::Tone::secondary);
    title->setObjectName(QStringLiteral("profileStatusTitle"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    layout->addLayout(texts, 1);
    auto *dot = new kit::SymbolView(kit::Symbol::circleFill, 6);
    dot->setObjectName(QStringLiteral("statusDot"));
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

Sidebar::Sidebar(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model), m_list(new QListWidget)
{
    setObjectName(QStringLiteral("sidebar"));
    setAutoFillBackground(true);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, palette().color(QPalette::Window).darker(104));
    setPalette(tinted);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(header());
    QLabel *section = kit::plainLabel(QStringLiteral("SYNC PROFILES"), kit::TextStyle::listCaption, kit::Tone::secondary);
    section->setContentsMargins(20, 0, 20, 9);
    stack->addWidget(section);

    m_list->setObjectName(QStringLiteral("profileList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                         " QListWidget::item { border-radius: 6px; margin: 0 8px; }"
                                         " QListWidget::item:selected { background: %1; color: palette(text); }")
                              .arg(kit::withAlpha(kit::colors::teal, 0.22).name(QColor::HexArgb)));
    stack->addWidget(m_list, 1);

    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setStyleSheet(QStringLiteral("color: %1;")
                            .arg(kit::toneColor(palette(), kit::Tone::quaternary).name(QColor::HexArgb)));
    stack->addWidget(rule);

    auto *add = new QPushButton(QStringLiteral("New profile"));
    add->setObjectName(QStringLiteral("newProfileButton"));
    kit::setSymbol(add, kit::Symbol::plusCircle, kit::colors::teal);
    add->setFlat(true);
    add->setCursor(Qt::PointingHandCursor);
    // Padded by 20 in all, one of them the focus ring's.
    add->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 19px; border: 1px solid transparent; }"
                                      " QPushButton:focus { outline: none; border-color: palette(highlight); }"));
    stack->addWidget(add);

    connect(add, &QPushButton::clicked, this, &Sidebar::newProfileRequested);
    // The list's selection is the model's: a click on a row selects its
    // profile, and a click below the rows (or Ctrl+click on the selected
    // row) selects none, so the detail column shows the empty state.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> selected = m_list->selectedItems();
        if (selected.isEmpty())
            m_model.setSelection(std::nullopt);
        else
            m_model.setSelection(selected.first()->data(Qt::UserRole).toUuid());
    });
    rebuildRows();
}

QColor Sidebar::dotColor(const AppModel &model, const QUuid &id)
{
    return StatusLook::of(model.status(id), model.running(id)).dot;
}

void Sidebar::rebuildRows()
{
    // Rows are made anew only when profiles come, go or move; a changed
    // profile only changes texts.
    QList<QUuid> ids;
    for (const Profile &profile : m_model.profiles())
        ids.append(profile.id);
    QList<QUuid> shown;
    for (int i = 0; i < m_list->count(); ++i)
        shown.append(m_list->item(i)->data(Qt::UserRole).toUuid());
    if (ids == shown && m_list->count() > 0) {
        refreshRows();
        showSelection();
        return;
    }

    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const Profile &profile : m_model.profiles()) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, profile.id);
        QWidget *row = makeRow(profile.id);
        m_list->setItemWidget(item, row);
    }
    refreshRows();
    showSelection();
}

void Sidebar::refreshRows()
{
    for (int i = 0; i < m_list->count(); ++i)
        refreshItem(m_list->item(i));
}

void Sidebar::refreshRow(const QUuid &id)
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(Qt::UserRole).toUuid() == id)
            refreshItem(m_list->item(i));
    }
}

void Sidebar::refreshItem(QListWidgetItem *item)
{
    const QUuid id = item->data(Qt::UserRole).toUuid();
    const std::optional<Profile> profile = m_model.profile(id);
    if (!profile)
        return;
    QWidget *row = m_list->itemWidget(item);
    auto *name = row->findChild<kit::ElidedLabel *>(QStringLiteral("profileName"));
    auto *title = row->findChild<QLabel *>(QStringLiteral("profileStatusTitle"));
    const QString statusTitle = m_model.status(id).title;
    name->setFullText(profile->name);
    title->setText(statusTitle);
    row->setAccessibleName(profile->name);
    row->setAccessibleDescription(statusTitle);
    row->findChild<kit::SymbolView *>(QStringLiteral("statusDot"))->setColor(dotColor(m_model, id));
    item->setSizeHint(row->sizeHint());
}

void Sidebar::showSelection()
{
    const QSignalBlocker blocker(m_list);
    const std::optional<QUuid> &selection = m_model.selection();
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (selection && item->data(Qt::UserRole).toUuid() == *selection) {
            m_list->setCurrentItem(item);
            return;
        }
    }
    m_list->setCurrentItem(nullptr);
    m_list->clearSelection();
}

} // namespace corvane
