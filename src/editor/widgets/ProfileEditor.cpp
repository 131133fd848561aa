/*
 * Builds the editor dialog's frame (header, scrolling form, status line and button bar) and keeps
 * it in step with the session. The constructor sets up the widgets first, then connects the
 * session's signals, then runs refresh() once; from then on a change in the session brings
 * refresh() back to rewrite what is derived from its state. Showing the window starts the
 * session's load, whose end fills in the password and may open the picker. Hiding or closing it
 * stops a running test and rejects an open picker. The shared state is the session, the widget
 * pointers in m_ui and the m_closed flag.
 */
#include "editor/widgets/ProfileEditor.h"

#include "editor/EditorSession.h"
#include "editor/widgets/ProfileEditorWidgets.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "kit/BusyIndicator.h"
#include "kit/DialogHeader.h"
#include "kit/Divider.h"
#include "kit/Metrics.h"
#include "kit/Icons.h"
#include "kit/PlainButton.h"
#include "kit/PlainText.h"
#include "kit/ProtocolSymbol.h"
#include "kit/ScreenFit.h"
#include "kit/SymbolView.h"
#include "kit/TextStyle.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int windowWidth = 620;
constexpr int windowHeight = 770;

} // namespace

// The session is a child of the dialog, so Qt deletes it with the window. The order in the body
// matters: buildWindow() reads the window title and the session's draft, and refresh()
// dereferences widget pointers that exist only once buildWindow() has run.
ProfileEditor::ProfileEditor(AppModel &model, Profile draft, std::optional<Profile> original,
                             editor::EditorOpening opening, QWidget *parent)
    : QDialog(parent), m_session(new editor::EditorSession(model, std::move(draft), std::move(original), this)),
      m_opening(opening), m_chooseFolder(&ProfileEditor::chooseWithFileDialog), m_ui(std::make_unique<Widgets>())
{
    setObjectName(QStringLiteral("profileEditor"));
    m_session->setObjectName(QStringLiteral("editorSession"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(m_session->original() ? QStringLiteral("Edit sync profile") : QStringLiteral("New sync profile"));
    buildWindow();
    connectSession();
    refresh();
}

// Defined here, where ProfileEditorWidgets.h is included, because the unique_ptr can only destroy
// Widgets where that struct is a complete type.
ProfileEditor::~ProfileEditor() = default;

// An empty chooser is accepted and makes chooseFolder() do nothing.
void ProfileEditor::setFolderChooser(FolderChooser chooser)
{
    m_chooseFolder = std::move(chooser);
}

std::optional<QString> ProfileEditor::chooseWithFileDialog(QWidget *parent, const QString &start)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, QStringLiteral("Choose the local folder to watch"),
                                                             start, QFileDialog::ShowDirsOnly);
    // Qt reports a cancelled dialog as an empty string; callers get an empty optional instead.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void ProfileEditor::buildWindow()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    const kit::DialogHeader titles = kit::dialogHeader(
        kit::Symbol::folderBadgeGearshape, windowTitle(), QStringLiteral("Connect a local folder to your web server."),
        kit::DialogHeaderLook{.symbolSize = 32, .titleSpacing = 3});
    titles.title->setObjectName(QStringLiteral("editorTitle"));
    titles.layout->setContentsMargins(kit::metrics::dialogMargin, kit::metrics::dialogMargin, kit::metrics::dialogMargin, kit::metrics::dialogMargin);
    auto *header = new QWidget;
    header->setLayout(titles.layout);
    column->addWidget(header);
    column->addWidget(kit::sectionDivider());

    // The form follows the width of the viewport, so its notes wrap instead of scrolling sideways.
    // The stretch of 1 gives it all the height left over: in a window of fixed size, a status line
    // that appears takes its space from the form and the buttons stay where they are.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("editorForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildForm());
    column->addWidget(scroll, 1);

    // Status line.
    Widgets &ui = *m_ui;
    // Icon and text start out empty. refresh() fills them from the session's message and hides the
    // whole line while there is none.
    ui.statusIcon = new kit::SymbolView(std::nullopt, 16);
    ui.statusIcon->setObjectName(QStringLiteral("editorStatusIcon"));
    ui.statusText = kit::plainLabel(QString(), kit::TextStyle::callout, kit::Tone::primary,
                                    kit::LabelOption::selectable | kit::LabelOption::wraps);
    ui.statusText->setObjectName(QStringLiteral("editorStatusText"));
    ui.status = Widgets::markedLine(ui.statusIcon, ui.statusText, QMargins(24, 10, 24, 10), 8);
    ui.status->setObjectName(QStringLiteral("editorStatus"));
    column->addWidget(ui.status);
    column->addWidget(kit::sectionDivider());

    // Button bar.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(20, 20, 20, 20);
    bar->setSpacing(8);
    ui.test = kit::plainButton(QStringLiteral("Test connection"), QStringLiteral("editorTest"));
    kit::setSymbol(ui.test, kit::Symbol::network);
    bar->addWidget(ui.test);
    ui.testBusy = new kit::BusyIndicator(14);
    ui.testBusy->setObjectName(QStringLiteral("editorTestBusy"));
    bar->addWidget(ui.testBusy);
    bar->addStretch(1);
    ui.cancel = kit::plainButton(QStringLiteral("Cancel"), QStringLiteral("editorCancel"));
    bar->addWidget(ui.cancel);
    // The title is left empty because refresh() sets it from the session, which words it for the
    // current state.
    ui.save = kit::plainButton(QString(), QStringLiteral("editorSave"));
    ui.save->setDefault(true);
    bar->addWidget(ui.save);
    column->addLayout(bar);

    connect(ui.test, &QPushButton::clicked, this, &ProfileEditor::testConnection);
    connect(ui.cancel, &QPushButton::clicked, this, [this] {
        m_session->cancelTest();
        reject();
    });
    connect(ui.save, &QPushButton::clicked, this, &ProfileEditor::save);

    setFixedSize(kit::fittedToScreen(this, QSize(windowWidth, windowHeight)));
}

// A spontaneous show is the window coming back from being minimised, which must not reset
// m_closed. A show by the application does reset it, so that a save ending later can close the
// window again.
void ProfileEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        m_closed = false;
    appear();
}

void ProfileEditor::hideEvent(QHideEvent *event)
{
    // The window disappearing stops a running connection test and takes its
    // picker with it (Qt leaves a child window on the screen when its parent
    // hides); being minimised (a spontaneous hide) does neither.
    if (!event->spontaneous()) {
        m_session->cancelTest();
        if (m_picker)
            m_picker->reject();
    }
    QDialog::hideEvent(event);
}

// Where load() returns false the focus stays where it is, for instance when the window is
// restored. front() is the first line edit that addLines() appended, so the form must have at
// least one.
void ProfileEditor::appear()
{
    if (!m_session->load())
        return;
    m_ui->lines.front().second->setFocus(Qt::OtherFocusReason);
}

// The password is put into its line only after loading. The blocker keeps setText() from reaching
// the session through textChanged as if the user had typed it.
void ProfileEditor::sessionLoaded()
{
    {
        QLineEdit *password = m_ui->line(editor::FieldKind::password);
        const QSignalBlocker blocker(password);
        password->setText(m_session->password());
    }
    if (m_opening == editor::EditorOpening::syncContentsPicker) {
        // Once the window is on the screen, so the picker opens over it.
        QTimer::singleShot(0, this, [this] {
            // The window may have been closed before the event loop got round to this call. With
            // this as the context object, the call is dropped altogether if the editor is
            // destroyed first.
            if (isVisible())
                chooseSyncFiles();
        });
    }
}

void ProfileEditor::keyPressEvent(QKeyEvent *event)
{
    // Escape is Cancel's key, and Cancel waits while a save runs.
    if (event->key() == Qt::Key_Escape && !m_session->canCancel()) {
        // QDialog answers Escape with reject() and does not ask whether the Cancel button is
        // enabled, so the key has to be swallowed before it gets there.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProfileEditor::done(int result)
{
    // However the window goes away, a running connection test stops, and
    // a picker over it closes with it.
    m_session->cancelTest();
    // m_picker is a QPointer and turns null once the picker has deleted itself, so a stale pointer
    // is not reached here.
    if (m_picker)
        m_picker->reject();
    // Set before QDialog::done() so that a save still running finds the flag in saveEnded() and
    // does not call accept() a second time.
    m_closed = true;
    QDialog::done(result);
}

// Leaves the line edits alone, since rewriting them on a change would move the cursor while the
// user types. The lines send their text to the session instead, and the few values that come back
// are set where they arise: the password in sessionLoaded(), the port in protocolChosen().
void ProfileEditor::refresh()
{
    Widgets &ui = *m_ui;
    const editor::EditorSession &session = *m_session;
    const Profile &draft = session.draft();
    const bool plain = draft.transport == TransferProtocol::ftp;
    ui.transportIcon->setSymbol(kit::protocolSymbol(draft.transport));
    ui.transportIcon->setColor(plain ? kit::colors::orange : kit::toneColor(palette(), kit::Tone::secondary));
    ui.transportCaption->setText(plain ? QStringLiteral("FTP sends your password and files without encryption.")
                                       : QStringLiteral("TLS encrypts transfers and verifies the server certificate."));
    kit::setTextColor(ui.transportCaption,
                      plain ? kit::colors::orange : kit::toneColor(palette(), kit::Tone::secondary));

    ui.syncSummary->setText(draft.syncContentsSummary());

    {
        // setChecked() emits toggled, which is connected to the session's setters. Without the
        // blockers, showing the state would write it back to the session.
        const QSignalBlocker a(ui.startOnSave);
        const QSignalBlocker b(ui.downloadFirst);
        ui.startOnSave->setChecked(session.startOnSave());
        ui.downloadFirst->setChecked(session.downloadFirst());
    }
    ui.downloadRow->setVisible(session.downloadFirst());
    ui.downloadNote->setVisible(session.downloadFirst());
    ui.watchNote->setVisible(!session.downloadFirst());
    ui.downloadSummary->setText(draft.initialDownloadSelection ? draft.initialDownloadSelection->summary()
                                                               : QStringLiteral("No download contents chosen yet"));

    const std::optional<editor::EditorSession::Message> &message = session.message();
    ui.status->setVisible(message.has_value());
    if (message) {
        ui.statusIcon->setSymbol(message->good ? kit::Symbol::checkmarkCircleFill
                                               : kit::Symbol::exclamationmarkCircleFill);
        ui.statusIcon->setColor(message->good ? kit::colors::green : kit::colors::orange);
        ui.statusText->setText(message->text);
    }

    const bool testing = session.phase() == editor::EditorSession::Phase::testing;
    ui.test->setText(testing ? QStringLiteral("Testing…") : QStringLiteral("Test connection"));
    ui.testBusy->setVisible(testing);
    ui.test->setEnabled(session.canTestOrSave());
    ui.save->setText(session.saveButtonTitle());
    ui.save->setEnabled(session.canTestOrSave());
    ui.cancel->setEnabled(session.canCancel());
    ui.editSyncContents->setEnabled(session.canChoose());
    ui.chooseDownload->setEnabled(session.canChoose());
}

} // namespace corvane
