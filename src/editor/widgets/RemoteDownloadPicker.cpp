/*
 * Lets the user tick server files and folders in a modal window and hands the ticked selection to
 * a callback on confirmation. The widgets are built once; each showing then gets a new browser,
 * which lists folders, and a new line model, which holds the ticks and feeds the list view.
 * Changes in the browser flow through browserChanged(), which rebuilds the lines before it places
 * the error widgets and updates the buttons. Closing or hiding cancels the listings and marks the
 * next show as a fresh start, while the last browser and lines stay readable until then.
 */
#include "editor/widgets/RemoteDownloadPicker.h"

#include "editor/RemoteBrowserModel.h"
#include "editor/widgets/PickerErrorLine.h"
#include "editor/widgets/PickerListModel.h"
#include "editor/widgets/PickerRowDelegate.h"
#include "kit/BusyIndicator.h"
#include "kit/DialogHeader.h"
#include "kit/Divider.h"
#include "kit/Metrics.h"
#include "kit/Icons.h"
#include "kit/PlainButton.h"
#include "kit/PlainText.h"
#include "kit/RoundedPanel.h"
#include "kit/ScreenFit.h"
#include "kit/TextStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

using Kind = PickerListModel::Kind;

// The size asked for; buildWindow() passes it through kit::fittedToScreen(), and the result of
// that call is what gets fixed.
constexpr int windowWidth = 700;
constexpr int windowHeight = 660;

// Given to load() for the top of the tree, when a showing begins and again on Refresh.
const QString rootPath;

QString titleOf(editor::PickerMode mode)
{
    return mode == editor::PickerMode::syncContents ? QStringLiteral("Choose what to synchronise")
                                                    : QStringLiteral("Choose the initial download");
}

} // namespace

// No connection is made here: the profile and password are kept so that each showing can build its
// own browser from them. A missing selection becomes an empty one, so m_start can be used without
// a check.
RemoteDownloadPicker::RemoteDownloadPicker(Profile profile, QString password,
                                           std::optional<DownloadSelection> selection, editor::PickerMode mode,
                                           std::function<void(const DownloadSelection &)> apply, QWidget *parent)
    : QDialog(parent), m_profile(std::move(profile)), m_password(std::move(password)),
      m_start(std::move(selection).value_or(DownloadSelection())), m_mode(mode), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("remoteDownloadPicker"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(titleOf(m_mode));
    buildWindow();
    // The timer is set up but not started; browserChanged() runs it while a folder below the root
    // is loading. Its handler uses m_delegate and m_view, which buildWindow() has created by now.
    m_spinner.setInterval(kit::busyStepTime);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        m_delegate->advanceSpinner();
        m_view->viewport()->update();
    });
}

RemoteDownloadPicker::~RemoteDownloadPicker()
{
    // The view, a child widget, outlives this window's members: take the
    // lines away from it before they go (the browser goes after them).
    m_view->setModel(nullptr);
    // If the window is destroyed while still visible, hideEvent() of this class is no longer
    // reached from the base destructors, so the listings are cancelled here as well.
    if (m_browser)
        m_browser->cancel();
}

// The reference points into m_lines once a showing has begun, and beginShowing() destroys that
// object. Copy the result if it has to outlive the current showing.
const DownloadSelection &RemoteDownloadPicker::selection() const
{
    return m_lines ? m_lines->selection() : m_start;
}

// Runs once, from the constructor, before there is a browser or a line model. The handlers
// therefore capture this and look up m_browser or m_lines when they fire, which also makes them
// reach the objects of the current showing rather than replaced ones.
void RemoteDownloadPicker::buildWindow()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kit::metrics::dialogMargin, kit::metrics::dialogMargin, kit::metrics::dialogMargin, kit::metrics::dialogMargin);
    column->setSpacing(kit::metrics::sectionSpacing);

    // Header.
    const kit::DialogHeader header = kit::dialogHeader(
        kit::Symbol::checklist, titleOf(m_mode), m_profile.host + QStringLiteral(" · ") + m_profile.remoteFolder,
        kit::DialogHeaderLook{.spacing = 12,
                              .subtitleStyle = kit::TextStyle::callout,
                              .subtitleOptions = kit::LabelOption::selectable});
    header.title->setObjectName(QStringLiteral("pickerTitle"));
    header.subtitle->setObjectName(QStringLiteral("pickerSubtitle"));
    column->addLayout(header.layout);

    // Help text.
    QLabel *help = kit::plainLabel(
        syncMode() ? QStringLiteral("Tick folders to sync all their contents, or expand folders to tick individual "
                                    "files. Unticked items stop syncing and keep their existing copies. Local-only "
                                    "items can be included too.")
                   : QStringLiteral("Nothing is selected automatically. Tick files or whole folders, or choose Select "
                                    "all. Expand a folder to pick individual items. This selection also sets what "
                                    "will be watched for uploads."),
        kit::TextStyle::callout, kit::Tone::secondary, kit::LabelOption::wraps);
    help->setObjectName(QStringLiteral("pickerHelp"));
    column->addWidget(help);

    // Toolbar.
    auto *toolbar = new QHBoxLayout;
    QPushButton *selectAll = kit::plainButton(QStringLiteral("Select all"), QStringLiteral("pickerSelectAll"), this);
    connect(selectAll, &QPushButton::clicked, this, [this] { setSelection(DownloadSelection::everything()); });
    toolbar->addWidget(selectAll);
    QPushButton *selectNone = kit::plainButton(QStringLiteral("Select none"), QStringLiteral("pickerSelectNone"), this);
    connect(selectNone, &QPushButton::clicked, this, [this] { setSelection(DownloadSelection()); });
    toolbar->addWidget(selectNone);
    toolbar->addStretch(1);
    // Shares its place in the toolbar with the Refresh button: refreshControls() shows one and
    // hides the other, depending on whether the root is being listed.
    m_connecting = new QWidget(this);
    m_connecting->setObjectName(QStringLiteral("pickerConnecting"));
    auto *connectingRow = new QHBoxLayout(m_connecting);
    connectingRow->setContentsMargins(0, 0, 0, 0);
    connectingRow->setSpacing(6);
    connectingRow->addWidget(new kit::BusyIndicator(14, m_connecting));
    connectingRow->addWidget(
        kit::plainLabel(QStringLiteral("Connecting…"), kit::TextStyle::caption, kit::Tone::secondary));
    toolbar->addWidget(m_connecting);
    m_refresh = kit::plainButton(QStringLiteral("Refresh"), QStringLiteral("pickerRefresh"), this);
    kit::setSymbol(m_refresh, kit::Symbol::arrowClockwise);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_browser->load(rootPath); });
    toolbar->addWidget(m_refresh);
    column->addLayout(toolbar);

    // The tree.
    auto *panel = new kit::RoundedPanel(10, this);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    m_view = new QListView(panel);
    m_view->setObjectName(QStringLiteral("pickerTree"));
    m_view->setFrameShape(QFrame::NoFrame);
    // Ticks are kept in the line model, not in the view's selection. The keyboard handling works
    // from the view's current index instead.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setLayoutMode(QListView::SinglePass);
    m_view->setMouseTracking(false);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    m_view->setAccessibleName(QStringLiteral("Remote files"));
    // The view does not take ownership of a delegate set on it, so the view is also made its
    // parent.
    m_delegate = new PickerRowDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->installEventFilter(this);
    connect(m_delegate, &PickerRowDelegate::disclosureClicked, this,
            [this](const QString &path) { m_browser->toggle(path); });
    panelLayout->addWidget(m_view);
    column->addWidget(panel, 1);

    QLabel *note = kit::plainLabel(QStringLiteral("Excluded items are dimmed. Existing files update only if the "
                                                  "server copy is newer; replaced local files are backed up."),
                                   kit::TextStyle::caption, kit::Tone::secondary, kit::LabelOption::wraps);
    note->setObjectName(QStringLiteral("pickerNote"));
    column->addWidget(note);

    column->addWidget(kit::sectionDivider(this));

    // Footer.
    auto *footer = new QHBoxLayout;
    m_summary = kit::plainLabel(QString(), kit::TextStyle::caption, kit::Tone::secondary);
    m_summary->setObjectName(QStringLiteral("pickerSummary"));
    footer->addWidget(m_summary);
    footer->addStretch(1);
    QPushButton *cancel = kit::plainButton(QStringLiteral("Cancel"), QStringLiteral("pickerCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_confirm = new QPushButton(syncMode() ? QStringLiteral("Use sync selection") : QStringLiteral("Use selection"),
                                this);
    m_confirm->setObjectName(QStringLiteral("pickerConfirm"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &RemoteDownloadPicker::confirm);
    footer->addWidget(m_confirm);
    column->addLayout(footer);

    setFixedSize(kit::fittedToScreen(this, QSize(windowWidth, windowHeight)));
    // Has to come last, as it uses the connecting row, the Refresh button, the summary and the
    // confirm button. With no browser yet, it leaves the confirm button disabled.
    refreshControls();
}

// The flag keeps a second show, with no end of showing in between, from discarding the ticks.
void RemoteDownloadPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show is the window system giving a minimised window
    // back: the same showing goes on.
    if (!event->spontaneous() && m_needsFreshShowing)
        beginShowing();
}

void RemoteDownloadPicker::hideEvent(QHideEvent *event)
{
    // Hidden without done() (its window closing around it): the showing
    // ends all the same. A spontaneous hide (minimised) ends nothing: the
    // ticks and the listings under way stay.
    if (!event->spontaneous())
        endShowing();
    QDialog::hideEvent(event);
}

// Order matters here: the view lets go of the lines, the lines go before the browser they read,
// and the signals are connected before the first load so that none of its changes is missed.
void RemoteDownloadPicker::beginShowing()
{
    m_needsFreshShowing = false;
    // Nothing of an earlier showing survives: a new browser, the starting
    // selection again.
    m_view->setModel(nullptr);
    m_lines.reset();
    m_browser = std::make_unique<RemoteBrowserModel>(m_profile, m_password, syncMode());
    // m_start is not changed after construction, so reopening the same window begins from the
    // original selection even after a confirmed one.
    m_lines = std::make_unique<PickerListModel>(*m_browser, m_start);
    m_view->setModel(m_lines.get());
    connect(m_lines.get(), &PickerListModel::selectionChanged, this, &RemoteDownloadPicker::refreshControls);
    // The four signals have the same type, which lets one list hold them; each leads to the same
    // full update.
    for (auto signal : {&RemoteBrowserModel::childrenChanged, &RemoteBrowserModel::expandedChanged,
                        &RemoteBrowserModel::loadingChanged, &RemoteBrowserModel::errorsChanged})
        connect(m_browser.get(), signal, this, &RemoteDownloadPicker::browserChanged);
    m_browser->load(rootPath);
    // Brings the lines and buttons up to date at once, without depending on load() to signal a
    // change straight away.
    browserChanged();
}

void RemoteDownloadPicker::browserChanged()
{
    if (!m_browser)
        return;
    // The lines are rebuilt first because the error widgets are placed by line number, which must
    // match the new list.
    m_lines->rebuild();
    syncErrorLines();
    refreshControls();
    // The loading lines turn while a folder below the root is being listed.
    const bool folderLoading = std::any_of(m_browser->loading().begin(), m_browser->loading().end(),
                                           [](const RelativePath &path) { return !path.isRoot(); });
    // Starting an active QTimer again would restart its interval, so frequent changes could hold
    // the animation back. With only the root loading the timer stays off, as the toolbar shows
    // that; with the root and "docs" loading it runs.
    if (folderLoading && !m_spinner.isActive())
        m_spinner.start();
    else if (!folderLoading)
        m_spinner.stop();
}

void RemoteDownloadPicker::syncErrorLines()
{
    const QList<PickerListModel::Line> &lines = m_lines->lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PickerListModel::Line &line = lines[i];
        if (line.kind != Kind::error && line.kind != Kind::rootError)
            continue;
        const QModelIndex index = m_lines->index(int(i));
        if (auto *existing = qobject_cast<PickerErrorLine *>(m_view->indexWidget(index));
            existing && existing->path() == line.row.path) {
            existing->setMessage(line.message);
            continue;
        }
        auto *widget = new PickerErrorLine(line.row.path, line.message, PickerRowDelegate::errorLineIndent(index));
        connect(widget, &PickerErrorLine::retryClicked, this, [this](const QString &path) { m_browser->load(path); });
        // The view takes ownership of the widget and deletes the one it replaces at this index.
        m_view->setIndexWidget(index, widget);
    }
}

void RemoteDownloadPicker::refreshControls()
{
    // RelativePath() stands for the root. Without a browser both root checks are false, so Refresh
    // is shown and confirming is off.
    const bool rootLoading = m_browser && m_browser->loading().contains(RelativePath());
    m_connecting->setVisible(rootLoading);
    m_refresh->setVisible(!rootLoading);

    const DownloadSelection &chosen = selection();
    m_summary->setText(chosen.hasSelection() ? chosen.summary() : QStringLiteral("Nothing selected"));
    const bool rootListed = m_browser && m_browser->children().contains(RelativePath());
    // Until the root has an entry among the listed folders, nothing can be confirmed. After that,
    // an empty selection is accepted for sync contents but not for an initial download. The test
    // looks for the entry, not for items in it, so an empty root counts as listed.
    m_confirm->setEnabled(rootListed && (syncMode() || chosen.hasSelection()));
}

void RemoteDownloadPicker::setSelection(DownloadSelection selection)
{
    // Before the first showing there is nothing to choose in.
    if (m_lines)
        m_lines->setSelection(std::move(selection));
}

// Repeats the rule of refreshControls() by checking the button, so it holds however this is
// called.
void RemoteDownloadPicker::confirm()
{
    if (!m_confirm->isEnabled())
        return;
    // A copy, so that the callback's argument does not depend on the line model while the callback
    // runs.
    const DownloadSelection chosen = selection();
    if (m_apply)
        m_apply(chosen);
    accept();
}

// Accepting and rejecting both come through here. The listings are cancelled before
// QDialog::done() hides the window and emits its signals.
void RemoteDownloadPicker::done(int result)
{
    endShowing();
    QDialog::done(result);
}

// May run twice for one closing, from done() and then from hideEvent(), so each step must bear
// repeating. The browser and lines are kept, which lets selection() still answer after the window
// has closed.
void RemoteDownloadPicker::endShowing()
{
    // However the window closes, its listings stop; a cancelled listing
    // stores nothing. The next showing starts afresh.
    if (m_browser)
        m_browser->cancel();
    m_spinner.stop();
    m_needsFreshShowing = true;
}

// Handles Space, Right and Left on the list before the view does; returning true keeps the key
// from it. Error lines, loading lines and excluded rows are left to the default handling.
bool RemoteDownloadPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress || !m_lines)
        return QDialog::eventFilter(watched, event);
    // The keyboard reaches the same two buttons of the current row.
    const auto *key = static_cast<QKeyEvent *>(event);
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || current.data(PickerListModel::KindRole).value<Kind>() != Kind::row
        || current.data(PickerListModel::ExcludedRole).toBool())
        return QDialog::eventFilter(watched, event);
    // The path and flags are copied out before anything is toggled, since a toggle can lead to a
    // rebuild of the lines behind this index.
    const QString path = current.data(PickerListModel::PathRole).toString();
    const bool directory = current.data(PickerListModel::DirectoryRole).toBool();
    const bool expanded = current.data(PickerListModel::ExpandedRole).toBool();
    switch (key->key()) {
    case Qt::Key_Space:
        PickerRowDelegate::pressCheckBox(*m_lines, current);
        return true;
    case Qt::Key_Right:
        if (directory && !expanded)
            m_browser->toggle(path);
        // On a collapsed "docs", Right expands it; a second Right does nothing but is still
        // consumed. On a file the key goes on to the view.
        return directory;
    case Qt::Key_Left:
        if (directory && expanded)
            m_browser->toggle(path);
        // Consumed only when it collapses a folder; on a collapsed folder or a file the view
        // receives the key.
        return directory && expanded;
    default: return QDialog::eventFilter(watched, event);
    }
}

} // namespace corvane
