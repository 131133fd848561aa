/*
 * Shows a review of newer server files as rows to tick and hands the user's answer to the
 * application model. The row model holds the review and its ticks, and the captions, the copied
 * paths and the answer are all read from there, so they agree. The constructor builds the widgets
 * and connections first, then fills them through setReview(). Both answers, reject() and
 * startWatching(), only call the application model; neither closes the dialog itself.
 */
#include "app/sheets/RemoteChangesView.h"

#include "app/sheets/ReviewRowDelegate.h"
#include "app/sheets/ReviewRowModel.h"
#include "engine/AppModel.h"
#include "kit/DialogHeader.h"
#include "kit/Divider.h"
#include "kit/Metrics.h"
#include "kit/PlainButton.h"
#include "kit/PlainText.h"
#include "kit/RoundedPanel.h"
#include "kit/ScreenFit.h"
#include "kit/TextStyle.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

RemoteChangesView::RemoteChangesView(AppModel &model, const RemoteReview &review, QWidget *parent)
    : QDialog(parent), m_model(model), m_rows(new ReviewRowModel(this))
{
    setObjectName(QStringLiteral("remoteChangesView"));
    setWindowTitle(QStringLiteral("Corvane"));
    setWindowModality(Qt::WindowModal);
    // A title and a close button, which is "Stay paused" (reject); no
    // buttons to minimise or maximise a sheet of fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kit::fittedToScreen(this, QSize(800, 620)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::metrics::dialogMargin, kit::metrics::dialogMargin, kit::metrics::dialogMargin, kit::metrics::dialogMargin);
    layout->setSpacing(kit::metrics::sectionSpacing);

    const kit::DialogHeader header = kit::dialogHeader(kit::Symbol::arrowDownDoc,
                                                       QStringLiteral("Newer files on the server"), QString(),
                                                       kit::DialogHeaderLook{}, this);
    // The header is made with an empty subtitle; its label is kept so that showProfileName() can
    // fill it now and again whenever the profiles change.
    m_profileName = header.subtitle;
    m_profileName->setObjectName(QStringLiteral("profileName"));
    layout->addLayout(header.layout);

    layout->addWidget(kit::plainLabel(
        QStringLiteral("Uploads are paused. Choose the server versions to download before watching resumes. "
                       "Downloading replaces those local files and keeps backups in .corvane-backups inside "
                       "your local folder."),
        kit::TextStyle::callout, kit::Tone::secondary, kit::LabelOption::wraps, this));

    auto *selectionBar = new QHBoxLayout;
    auto *selectAll = kit::plainButton(QStringLiteral("Select all"), QStringLiteral("selectAll"), this);
    auto *selectNone = kit::plainButton(QStringLiteral("Select none"), QStringLiteral("selectNone"), this);
    selectionBar->addWidget(selectAll);
    selectionBar->addWidget(selectNone);
    selectionBar->addStretch(1);
    m_count = kit::plainLabel(QString(), kit::TextStyle::caption, kit::Tone::secondary, kit::LabelOption::none,
                              this);
    m_count->setObjectName(QStringLiteral("selectionCount"));
    selectionBar->addWidget(m_count);
    layout->addLayout(selectionBar);

    auto *panel = new kit::RoundedPanel(10, this);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 4, 2, 4);
    m_list = new QListView(panel);
    m_list->setObjectName(QStringLiteral("changeList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    // The panel behind draws the background.
    QPalette clear = m_list->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(clear);
    // Row heights depend on the width, so a bar that came and went would change the width and wrap
    // the paths anew.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Selection is separate from the ticks: it decides what "Copy Path" takes, while only ticked
    // rows are downloaded.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Long paths wrap: the rows' heights follow the list's width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setItemDelegate(new ReviewRowDelegate(m_list));
    m_list->setModel(m_rows);
    m_list->setAccessibleName(QStringLiteral("Newer files on the server"));
    auto *copy = new QAction(QStringLiteral("Copy Path"), m_list);
    copy->setObjectName(QStringLiteral("copyPath"));
    copy->setShortcut(QKeySequence::Copy);
    // The copy key works only while the list itself has the focus. The same action also forms the
    // list's context menu, through the policy set below.
    copy->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(copy);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    panelLayout->addWidget(m_list);
    layout->addWidget(panel, 1);

    layout->addWidget(kit::plainLabel(QStringLiteral("Unticked files keep their local versions. Pending local edits "
                                                     "may upload and replace server copies when watching resumes."),
                                      kit::TextStyle::caption, kit::Tone::secondary, kit::LabelOption::wraps, this));

    layout->addWidget(kit::sectionDivider(this));

    auto *buttons = new QHBoxLayout;
    auto *stayPaused = kit::plainButton(QStringLiteral("Stay paused"), QStringLiteral("stayPaused"), this);
    buttons->addWidget(stayPaused);
    buttons->addStretch(1);
    // Made without a caption because the wording depends on the number of ticks; showTicks()
    // supplies it.
    m_startWatching = kit::plainButton(QString(), QStringLiteral("startWatching"), this);
    m_startWatching->setDefault(true);
    buttons->addWidget(m_startWatching);
    layout->addLayout(buttons);

    connect(selectAll, &QPushButton::clicked, m_rows, &ReviewRowModel::tickAll);
    connect(selectNone, &QPushButton::clicked, m_rows, &ReviewRowModel::tickNone);
    connect(m_rows, &ReviewRowModel::tickedChanged, this, &RemoteChangesView::showTicks);
    connect(copy, &QAction::triggered, this, &RemoteChangesView::copySelectedPaths);
    connect(stayPaused, &QPushButton::clicked, this, &RemoteChangesView::reject);
    connect(m_startWatching, &QPushButton::clicked, this, &RemoteChangesView::startWatching);
    connect(&m_model, &AppModel::profilesChanged, this, &RemoteChangesView::showProfileName);

    // Comes after the connections, so that a tickedChanged() emitted while the rows are being
    // filled reaches showTicks().
    setReview(review);
    // The arrow keys and the copy shortcut then work at once, without a click into the list.
    m_list->setFocus();
}

// The review's id is also the profile's id: showProfileName() looks the profile up with it, and
// both answers send it back to the model.
QUuid RemoteChangesView::reviewId() const
{
    return m_rows->review().id;
}

void RemoteChangesView::setReview(const RemoteReview &review)
{
    // When the row model returns false, the current row and the profile name stay as they are, so
    // the user's place in the list is not lost.
    if (!m_rows->setReview(review))
        return;
    // NoUpdate makes the first row current without selecting it: the keyboard has a starting
    // point, and copySelectedPaths() has a row to fall back on. An empty review has no row 0,
    // hence the check.
    if (m_rows->rowCount() > 0)
        m_list->selectionModel()->setCurrentIndex(m_rows->index(0), QItemSelectionModel::NoUpdate);
    showProfileName();
}

void RemoteChangesView::showProfileName()
{
    // The profile can be absent from the model, in which case a general title stands in for its
    // name.
    const std::optional<Profile> profile = m_model.profile(reviewId());
    m_profileName->setText(profile ? kit::oneLine(profile->name) : QStringLiteral("Sync profile"));
}

void RemoteChangesView::showTicks()
{
    // With 3 of 12 rows ticked the label reads "3 of 12 selected" and the button "Download 3 &
    // start watching". The ampersand is doubled in the code because a single one in a button's
    // text marks a shortcut letter. No ticks is a valid answer with its own caption, so the button
    // is not disabled here.
    const qsizetype ticked = qsizetype(m_rows->ticked().size());
    m_count->setText(QString::number(ticked) + QStringLiteral(" of ") + QString::number(m_rows->rowCount())
                     + QStringLiteral(" selected"));
    m_startWatching->setText(ticked == 0 ? QStringLiteral("Keep local && start watching")
                                         : QStringLiteral("Download ") + QString::number(ticked)
                                               + QStringLiteral(" && start watching"));
}

void RemoteChangesView::copySelectedPaths()
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // With nothing selected, the current row is copied, so the shortcut works on a freshly opened
    // list.
    if (rows.isEmpty() && m_list->currentIndex().isValid())
        rows.append(m_list->currentIndex());
    // Selected rows may come in the order they were picked. Sorting puts the paths in list order:
    // picking row 4 and then row 1 still copies row 1's path first.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex &row : rows)
        paths.append(row.data(ReviewRowModel::pathRole).toString());
    // With no row to copy, the clipboard keeps what it held.
    if (!paths.isEmpty())
        QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
}

// Replaces QDialog's own handling without calling it, so Escape and the title bar's close button
// act just like "Stay paused", and the dialog stays visible until it is taken away from outside.
void RemoteChangesView::reject()
{
    // The model pauses the profile and empties the presented review; the
    // presenter then takes this sheet away.
    m_model.pauseReview(reviewId());
}

void RemoteChangesView::startWatching()
{
    // Copies: the model's answer can replace this sheet's review.
    const AppModel::Paths ticked = m_rows->ticked();
    // With nothing ticked this passes an empty collection, the answer that the "Keep local"
    // caption announces.
    m_model.resolveReview(reviewId(), ticked);
}

} // namespace corvane
