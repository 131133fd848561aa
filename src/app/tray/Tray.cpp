/*
 * Keeps a tray icon and its menu in step with the model, and tells listeners when the desktop's
 * system tray comes or goes. A change in the profile list runs rebuild(), which makes new entries
 * or falls back to refreshing texts; a status or running change goes to refreshPair() for that id.
 * Both ways end in showPair(), which reads the model afresh. Separately, show() starts a timer
 * that polls through checkShown(), and m_shown holds the last answer so that only a change is
 * signalled.
 */
#include "app/tray/Tray.h"

#include "app/desktop/AppIcon.h"
#include "app/window/MainWindow.h"
#include "engine/AppModel.h"
#include "kit/PlainText.h"

#include <QAction>
#include <QCursor>

namespace corvane {

namespace {

const char profileIdProperty[] = "profileId";

// The widest a profile's name is shown in its entries; a longer one is cut
// with "…", so that one name cannot make the whole menu wide.
constexpr int nameWidth = 280;

// How often the desktop is asked whether it has a system tray.
constexpr int trayWatchInterval = 2000;

} // namespace

Tray::Tray(AppModel &model, MainWindow &window, QObject *parent)
    : QObject(parent), m_model(model), m_window(window), m_trayAvailable(&QSystemTrayIcon::isSystemTrayAvailable)
{
    m_menu.setObjectName(QStringLiteral("trayMenu"));
    m_icon.setIcon(appIcon());
    m_icon.setToolTip(QStringLiteral("Corvane"));
    m_icon.setContextMenu(&m_menu);
    // The context menu set above answers the platform's menu click; this adds the plain click.
    // popup() returns at once, so the event loop is not held up.
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menu.popup(QCursor::pos());
    });

    m_trayWatch.setInterval(trayWatchInterval);
    connect(&m_trayWatch, &QTimer::timeout, this, &Tray::checkShown);

    connect(&model, &AppModel::profilesChanged, this, &Tray::rebuild);
    connect(&model, &AppModel::statusChanged, this, &Tray::refreshPair);
    connect(&model, &AppModel::runningChanged, this, &Tray::refreshPair);
    rebuild();
}

void Tray::show()
{
    m_icon.show();
    m_trayWatch.start();
    // Asks at once; the timer's first answer would come only after a full interval.
    checkShown();
}

bool Tray::shown() const
{
    // Visible here means only that show() was asked for, so the desktop's answer is needed too.
    return m_icon.isVisible() && m_trayAvailable();
}

void Tray::setTrayAvailability(std::function<bool()> available)
{
    m_trayAvailable = std::move(available);
    checkShown();
}

void Tray::checkShown()
{
    const bool now = shown();
    // Starting from false, answers of true, true, false signal at the first and the third only.
    if (now == m_shown)
        return;
    m_shown = now;
    Q_EMIT shownChanged(now);
}

void Tray::rebuild()
{
    // A changed profile (a name, the enabled flag) only changes texts.
    QList<QUuid> ids;
    for (const Profile &profile : m_model.profiles())
        ids.append(profile.id);
    QList<QUuid> shown;
    for (const Pair &pair : std::as_const(m_pairs))
        shown.append(pair.id);
    // With no profiles both lists are empty and equal, so the test for an empty menu is what lets
    // the first build happen. A reordered list compares unequal and is rebuilt.
    if (ids == shown && !m_menu.actions().isEmpty()) {
        refresh();
        return;
    }

    m_menu.clear(); // deletes the actions the menu owns, not the window's Quit
    // The pairs point to actions just deleted, so they go too before anything can refresh them.
    m_pairs.clear();
    QAction *open = m_menu.addAction(QStringLiteral("Open Corvane"));
    open->setObjectName(QStringLiteral("trayOpenAction"));
    connect(open, &QAction::triggered, &m_window, &MainWindow::showAndRaise);
    m_menu.addSeparator();
    if (m_model.profiles().isEmpty()) {
        QAction *none = m_menu.addAction(QStringLiteral("No sync profiles"));
        none->setObjectName(QStringLiteral("trayNoProfiles"));
        none->setEnabled(false);
    }
    for (const Profile &profile : m_model.profiles()) {
        // A copy for the lambdas below, which outlive the loop's reference.
        const QUuid id = profile.id;
        Pair pair{id, m_menu.addAction(QString()), m_menu.addAction(QString()), QString(), QString()};
        pair.status->setObjectName(QStringLiteral("trayStatusAction"));
        pair.toggle->setObjectName(QStringLiteral("trayToggleAction"));
        for (QAction *action : {pair.status, pair.toggle})
            action->setProperty(profileIdProperty, id);
        connect(pair.status, &QAction::triggered, this, [this, id] { openProfile(id); });
        connect(pair.toggle, &QAction::triggered, this, [this, id] { m_model.toggle(id); });
        m_pairs.append(pair);
    }
    m_menu.addSeparator();
    m_menu.addAction(m_window.quitAction());
    refresh();
}

void Tray::refresh()
{
    for (Pair &pair : m_pairs)
        showPair(pair);
}

void Tray::refreshPair(QUuid id)
{
    for (Pair &pair : m_pairs) {
        if (pair.id == id)
            showPair(pair);
    }
}

void Tray::showPair(Pair &pair)
{
    // The model may no longer know the id; the entry then keeps its texts.
    const std::optional<Profile> profile = m_model.profile(pair.id);
    if (!profile)
        return;
    // A new pair's null shownName forces the first making, even for an empty name, which equals
    // the empty nameFrom. The name is cut before it is escaped, so the cut cannot split an escape.
    if (pair.shownName.isNull() || pair.nameFrom != profile->name) {
        pair.nameFrom = profile->name;
        pair.shownName = kit::mnemonicEscaped(kit::elidedLine(profile->name, m_menu.font(), nameWidth));
    }
    const QString &name = pair.shownName;
    pair.status->setText(name + QStringLiteral(" — ") + kit::mnemonicEscaped(m_model.status(pair.id).title));
    pair.toggle->setText((m_model.running(pair.id) ? QStringLiteral("Pause ") : QStringLiteral("Start ")) + name);
}

void Tray::openProfile(QUuid id)
{
    m_model.setSelection(id);
    m_window.showAndRaise();
}

QStringList Tray::texts() const
{
    QStringList texts;
    for (const QAction *action : m_menu.actions())
        texts.append(action->isSeparator() ? QString() : action->text());
    return texts;
}

} // namespace corvane
