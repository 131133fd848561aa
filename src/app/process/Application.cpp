/*
 * Owns the model, window and tray of the process and connects them. All constructors end in the
 * private one, which builds the members in declaration order and then calls wire. show starts the
 * visible part and, for a model not yet loaded, puts off reading the saved state until the first
 * frame.
 */
#include "app/process/Application.h"

#include "app/desktop/AppIcon.h"
#include "app/detail/ProfileDetail.h"
#include "app/process/Quit.h"
#include "app/process/SingleInstance.h"
#include "app/process/TerminationSignals.h"
#include "kit/FirstFrame.h"
#include "kit/Icons.h"

#include <QApplication>

namespace corvane {

namespace {

// Returns a value so that the call can initialise m_iconTheme, the first member, and thus run
// before the window is built.
bool installedIconTheme()
{
    kit::installIconTheme();
    return true;
}

} // namespace

Application::Application(Profiles profiles) : Application(profiles, std::nullopt, {}, AppModel::Loading::onRequest) {}

Application::Application(StateStore store, QMap<QUuid, QString> sessionPasswords, AppModel::Loading loading)
    : Application(Profiles::saved, std::move(store), std::move(sessionPasswords), loading)
{
}

Application::Application(Profiles profiles, std::optional<StateStore> store, QMap<QUuid, QString> sessionPasswords,
                         AppModel::Loading loading)
    : m_iconTheme(installedIconTheme()),
      m_model(profiles == Profiles::demo, std::move(store), std::move(sessionPasswords), loading),
      m_window(m_model, m_notifications), m_quitKey(*m_window.quitAction()),
      m_tray(m_model, m_window)
{
    wire();
}

void Application::wire()
{
    QApplication::setWindowIcon(appIcon());
    // The process ends only through the orderly path, never because the
    // last window closed behind the tray's back.
    QApplication::setQuitOnLastWindowClosed(false);
    // aboutToQuit comes whenever the event loop ends, so the jobs stop whichever way the quit
    // began. The window is the context object: it is declared after the model and so destroyed
    // before it, which ends the connection while the model still exists.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &m_window, [this] { m_model.shutdown(); });
    // The footer says what closing does, as the desktop's tray comes and goes.
    QObject::connect(&m_tray, &Tray::shownChanged, &m_window, &MainWindow::setClosingKeepsRunning);
    QObject::connect(&m_window, &MainWindow::closed, &m_window, [this] {
        // Asked at the moment of closing, because the tray may have come or gone since the start.
        if (!m_tray.shown())
            quitOrderly(m_model);
    });
}

void Application::show()
{
    // The tray goes first, so that the window has the right footer when it appears. Later changes
    // arrive through shownChanged.
    m_tray.show();
    m_window.setClosingKeepsRunning(m_tray.shown());
    m_window.showAndRaise();
    if (!m_model.loaded())
        kit::afterFirstFrame(&m_window, [this] { m_model.loadSavedState(); });
}

void Application::raiseOnRequestsFrom(SingleInstance &instance)
{
    QObject::connect(&instance, &SingleInstance::activationRequested, &m_window, &MainWindow::showAndRaise);
}

void Application::quitOn(TerminationSignals &termination)
{
    QObject::connect(&termination, &TerminationSignals::received, &m_window, [this] { quitOrderly(m_model); });
}

} // namespace corvane
