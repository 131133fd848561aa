#include "app/window/MainWindow.h"

#include "app/window/EmptyState.h"
#include "app/window/FolderOpener.h"
#include "app/window/Notifications.h"
#include "app/detail/ProfileDetail.h"
#include "app/process/Quit.h"
#include "app/sheets/SheetPresenter.h"
#include "app/window/Sidebar.h"
#include "engine/AppModel.h"
#include "kit/Icons.h"
#include "kit/Pacer.h"
#include "kit/ScreenFit.h"
#include "kit/TextStyle.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPalette>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr QSize defaultWindowSize(1100, 780);
constexpr QSize minimumWindowSize(950, 650);
constexpr int sidebarMinimum = 220;
constexpr int sidebarIdeal = 245;
constexpr int sidebarMaximum = 320;
// The shown profile's status and activity follow the reports of its
// background work at most this often (a burst of uploads reports several
// times per file); what a person does shows at once.
constexpr std::chrono::milliseconds reportPace(250);

QAction *toolAction(QToolBar *bar, const QString &objectName, const QString &text, kit::Symbol symbol,
                    const QString &help, const QColor &tint = QColor())
{
    QAction *action = bar->addAction(text);
    action->setObjectName(objectName);
    kit::setSymbol(action, symbol, tint);
    action->setToolTip(help);
    if (QWidget *button = bar->widgetForAction(action)) {
        button->setObjectName(objectName + QStringLiteral("Button"));
        button->setAccessibleDescription(help);
        // A tool bar keeps its buttons out of the Tab order; these are the
        // only way to the profile's edit and remove, so Tab reaches them.
        button->setFocusPolicy(Qt::TabFocus);
    }
    return action;
}

} // namespace

MainWindow::MainWindow(AppModel &model, Notifications &notifications, QWidget *parent)
    : QMainWindow(parent), m_model(model), m_notifications(notifications)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Corvane"));
    buildMenu();

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    m_sidebar = new Sidebar(model);
    m_sidebar->setMinimumWidth(sidebarMinimum);
    m_sidebar->setMaximumWidth(sidebarMaximum);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(buildDetailColumn());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    // Both sizes leave room for the title bar on a small screen.
    setMinimumSize(kit::fittedToScreen(this, minimumWindowSize));
    resize(kit::fittedToScreen(this, defaultWindowSize));
    splitter->setSizes({sidebarIdeal, width() - sidebarIdeal});

    connect(&model, &AppModel::profilesChanged, this, [this] {
        m_sidebar->rebuildRows();
        showDetail();
    });
    // A status or a job of one profile changes its row, and the pane when
    // it shows that profile: a status its status and activity, a job also
    // the header's Start/Pause.
    m_reportPacer = new kit::Pacer(reportPace, [this] {
        if (const std::optional<QUuid> shown = m_model.selection())
            showStatus(*shown);
    }, this);
    connect(&model, &AppModel::statusChanged, this, [this](QUuid id) {
        m_sidebar->refreshRow(id);
        if (m_model.selection() != id)
            return;
        if (m_model.applyingReport())
            m_reportPacer->request();
        else
            showStatus(id);
    });
    connect(&model, &AppModel::runningChanged, this, [this](QUuid id) {
        m_sidebar->refreshRow(id);
        if (m_model.selection() == id)
            showDetail();
    });
    connect(&model, &AppModel::selectionChanged, this, [this] {
        m_sidebar->showSelection();
        showDetail();
    });
    connect(&model, &AppModel::loadedChanged, this, &MainWindow::showDetail);
    connect(&model, &AppModel::reviewsChanged, this, &MainWindow::showDetail);
    connect(&model, &AppModel::checkFailuresChanged, this, &MainWindow::showDetail);

    m_sheets = std::make_unique<SheetPresenter>(*this, model);
    connect(m_sidebar, &Sidebar::newProfileRequested, m_sheets.get(), &SheetPresenter::newProfile);
    connect(&notifications, &Notifications::newCorvaneProfile, m_sheets.get(), &SheetPresenter::newProfile);
    connect(&notifications, &Notifications::editCorvaneContents, m_sheets.get(), &SheetPresenter::editContents);
    showDetail();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    m_newSyncProfile = file->addAction(QStringLiteral("New Sync Profile…"));
    m_newSyncProfile->setObjectName(QStringLiteral("newSyncProfileAction"));
    m_newSyncProfile->setShortcut(QKeySequence::New);
    file->addSeparator();
    m_quit = file->addAction(QStringLiteral("Quit Corvane"));
    m_quit->setObjectName(QStringLiteral("quitAction"));
    // Ctrl+Q itself: the standard Quit key is empty under some platform
    // themes (the offscreen one among them).
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // The command asks for the window first, then posts the notification,
    // which the window receives like any other.
    connect(m_newSyncProfile, &QAction::triggered, this, [this] {
        showAndRaise();
        Q_EMIT m_notifications.newCorvaneProfile();
    });
    connect(m_quit, &QAction::triggered, this, [this] { quitOrderly(m_model); });
}

QWidget *MainWindow::buildDetailColumn()
{
    // Only the page shown is made: the window's first frame waits for
    // nothing it does not show.
    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("detailStack"));
    // While the saved profiles load, the column shows nothing rather than
    // an empty state that would not be true.
    m_loading = new QWidget;
    m_loading->setObjectName(QStringLiteral("loadingState"));
    m_stack->addWidget(m_loading);
    return m_stack;
}

EmptyState *MainWindow::emptyPage()
{
    if (m_empty)
        return m_empty;
    m_empty = new EmptyState;
    m_stack->addWidget(m_empty);
    connect(m_empty, &EmptyState::createRequested, m_sheets.get(), &SheetPresenter::newProfile);
    return m_empty;
}

QWidget *MainWindow::profilePage()
{
    if (m_profilePage)
        return m_profilePage;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar;
    m_toolBar->setObjectName(QStringLiteral("profileToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    QAction *open = toolAction(m_toolBar, QStringLiteral("openLocalFolderAction"), QStringLiteral("Open local folder"),
                               kit::Symbol::folder, QStringLiteral("Open local folder in the file manager"));
    QAction *edit = toolAction(m_toolBar, QStringLiteral("editProfileAction"), QStringLiteral("Edit profile"),
                               kit::Symbol::sliderHorizontal3, QStringLiteral("Edit profile"));
    QAction *remove = toolAction(m_toolBar, QStringLiteral("removeProfileAction"), QStringLiteral("Remove profile"),
                                 kit::Symbol::trash, QStringLiteral("Remove profile"), kit::colors::red);
    // The destructive action in the red of destruction, its symbol too.
    if (QWidget *button = m_toolBar->widgetForAction(remove)) {
        QPalette destructive = button->palette();
        destructive.setColor(QPalette::ButtonText, kit::colors::red);
        button->setPalette(destructive);
    }
    layout->addWidget(m_toolBar);
    m_detail = new ProfileDetail(m_model, m_notifications);
    m_detail->setClosingKeepsRunning(m_closingKeepsRunning);
    layout->addWidget(m_detail, 1);
    m_stack->addWidget(page);
    m_profilePage = page;

    connect(open, &QAction::triggered, this, [this] {
        const std::optional<Profile> profile = m_model.profile(m_model.selection());
        if (!profile)
            return;
        if (const std::optional<QString> failure = openFolderInFileManager(profile->localFolder))
            m_model.setAlert(*failure);
    });
    connect(edit, &QAction::triggered, this, [this] {
        const std::optional<Profile> profile = m_model.profile(m_model.selection());
        if (profile)
            m_sheets->openEditor(profile, editor::EditorOpening::form);
    });
    connect(remove, &QAction::triggered, this, [this] {
        const std::optional<QUuid> selection = m_model.selection();
        if (m_model.profile(selection))
            m_sheets->confirmRemove(*selection);
    });
    return m_profilePage;
}

void MainWindow::setClosingKeepsRunning(bool keepsRunning)
{
    m_closingKeepsRunning = keepsRunning;
    if (m_detail)
        m_detail->setClosingKeepsRunning(keepsRunning);
}

void MainWindow::showAndRaise()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::showDetail()
{
    if (!m_model.loaded()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    const std::optional<Profile> profile = m_model.profile(m_model.selection());
    if (!profile) {
        m_stack->setCurrentWidget(emptyPage());
        return;
    }
    QWidget *page = profilePage();
    m_detail->display(*profile);
    m_stack->setCurrentWidget(page);
}

void MainWindow::showStatus(const QUuid &id)
{
    if (m_detail && m_stack->currentWidget() == m_profilePage && m_detail->profileId() == id && m_model.loaded())
        m_detail->displayStatus();
    else
        showDetail();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (!quitting())
        Q_EMIT closed();
}

} // namespace corvane
