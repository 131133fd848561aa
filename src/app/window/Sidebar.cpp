/*
 * Builds the window's profile column and keeps the list's selection and AppModel's in step.
 * Profiles reach the screen through SidebarModel, which holds the rows, and SidebarRowDelegate,
 * which paints them. A selection made in the list goes from its selection model to
 * AppModel::setSelection(); the other way, the public methods bring the list up to date. Selection
 * changes this class makes itself need m_followingSelection set, or they would be handed back to
 * AppModel as if the user had made them.
 */
#include "app/window/Sidebar.h"

#include "app/desktop/AppIcon.h"
#include "app/window/SidebarModel.h"
#include "app/window/SidebarRowDelegate.h"
#include "engine/AppModel.h"
#include "kit/Divider.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The box has no parent yet; the caller must add it to a layout, which gives it one and with it an
// owner.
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

} // namespace

Sidebar::Sidebar(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_rows(new SidebarModel(model, this)), m_list(new QListView)
{
    setObjectName(QStringLiteral("sidebar"));
    setAutoFillBackground(true);
    QPalette tinted = palette();
    // darker(104) divides the brightness by 1.04, so a window colour of brightness 255 comes out
    // at about 245.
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
    // arg() fills the lowest-numbered marker left, so the colour goes to %1 and the inset to %2,
    // although %2 stands first in the text. HexArgb keeps the alpha, which a plain colour name
    // would drop.
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"
                                         " QListView::item { border-radius: 6px; margin: 0 %2px; }"
                                         " QListView::item:selected { background: %1; color: palette(text); }")
                              .arg(kit::withAlpha(kit::colors::teal, 0.22).name(QColor::HexArgb))
                              .arg(SidebarRowDelegate::inset));
    // A view does not own its delegate, so the list is made its parent as well.
    m_list->setItemDelegate(new SidebarRowDelegate(m_list));
    // This gives the view a new selection model, so it must come before the connection to
    // selectionModel() below.
    m_list->setModel(m_rows);
    stack->addWidget(m_list, 1);

    // The rule over "New profile", with a pixel of room above and below.
    stack->addSpacing(1);
    stack->addWidget(kit::rule());
    stack->addSpacing(1);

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
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_followingSelection)
            return;
        const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
        if (selected.isEmpty())
            m_model.setSelection(std::nullopt);
        else
            m_model.setSelection(selected.first().data(SidebarModel::idRole).toUuid());
    });
    showSelection();
}

// A reset of the rows drops the view's selection, so it is put back afterwards from the model, by
// id and not by row number.
void Sidebar::rebuildRows()
{
    {
        const QScopedValueRollback following(m_followingSelection, true);
        m_rows->followProfiles();
    }
    showSelection();
}

void Sidebar::refreshRow(const QUuid &id)
{
    m_rows->followProfile(id);
}

void Sidebar::showSelection()
{
    // Without the flag, a selected profile that has no row would clear the list, and the handler
    // would then set the model's own selection to none.
    const QScopedValueRollback following(m_followingSelection, true);
    const QModelIndex row = m_rows->indexOf(m_model.selection());
    m_list->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    // The row is invalid both when nothing is selected and when the selected id is not listed.
    if (!row.isValid())
        m_list->clearSelection();
}

} // namespace corvane
