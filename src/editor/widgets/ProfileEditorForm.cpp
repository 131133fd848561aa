// The profile editor's form: its sections and lines, filled from the
// session and handing it every edit.

#include "editor/widgets/ProfileEditor.h"

#include "editor/EditorSession.h"
#include "editor/widgets/ProfileEditorWidgets.h"
#include "kit/Icons.h"
#include "kit/PlainButton.h"
#include "kit/PlainText.h"
#include "kit/RoundedPanel.h"
#include "kit/SymbolView.h"
#include "kit/TextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

// A linear search in the order the lines were added, so of several lines of one kind the first is
// returned. The protocol is a combo box and not among them, so asking for it gives null. Callers
// use the result unchecked: the password, port and folder kinds must each have a line.
QLineEdit *ProfileEditor::Widgets::line(editor::FieldKind kind) const
{
    for (const auto &[field, edit] : lines) {
        if (field->kind == kind)
            return edit;
    }
    return nullptr;
}

// The stretch of 1 gives the text all the remaining width, so a long message wraps beside the
// mark; aligning both to the top keeps the mark next to the first line of the text. The row's
// layout makes mark and text children of the returned widget, which itself has no parent until the
// caller places it.
QWidget *ProfileEditor::Widgets::markedLine(kit::SymbolView *mark, QLabel *text, const QMargins &margins, int spacing)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(margins);
    row->setSpacing(spacing);
    row->addWidget(mark, 0, Qt::AlignTop);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(text, 1, Qt::AlignTop);
    return line;
}

namespace {

QLabel *note(const QString &text, const char *objectName = nullptr)
{
    QLabel *label = kit::plainLabel(text, kit::TextStyle::caption, kit::Tone::secondary, kit::LabelOption::wraps);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// One section of the grouped form: its title over a rounded panel whose
// form layout the caller fills.
QFormLayout *section(QVBoxLayout *form, const QString &title)
{
    QLabel *heading = kit::plainLabel(title, kit::TextStyle::headline, kit::Tone::secondary);
    // The outer layout has a spacing of 0, so these gaps are the only ones. The first section
    // finds count() at 0 and gets no gap above it; the second finds the four items added by the
    // first (gap, heading, gap, panel) and gets 14 pixels.
    form->addSpacing(form->count() == 0 ? 0 : 14);
    form->addWidget(heading);
    form->addSpacing(6);
    auto *panel = new kit::RoundedPanel(8);
    auto *layout = new QFormLayout(panel);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(8);
    // Set explicitly because the default policy depends on the platform's style, and on some the
    // fields would keep their small size hint.
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->addWidget(panel);
    return layout;
}

// The label of a form row; every section's labels share one width, so the
// fields of all sections line up.
QLabel *rowLabel(const QString &text, QWidget *field)
{
    auto *label = new QLabel(text);
    label->setBuddy(field);
    field->setAccessibleName(text);
    label->setTextFormat(Qt::PlainText);
    // Each section has its own form layout, so nothing but this minimum lines the columns up. A
    // label wider than 96 pixels would widen the column of its own section only.
    label->setMinimumWidth(96);
    return label;
}

// A row of a summary text, flexible space and a button.
QWidget *summaryRow(QLabel *summary, QPushButton *action)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(summary, 1);
    layout->addWidget(action);
    return row;
}

// What the user typed, character for character: toPlainText() would turn a
// no-break space into a plain one. Only the line breaks change, to line feeds.
QString typedText(const QPlainTextEdit &edit)
{
    // The raw text separates paragraphs with U+2029 and breaks lines within one with U+2028. Two
    // typed lines "a" and "b" arrive as a, U+2029, b and leave as "a\nb".
    QString text = edit.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Digits only, the locale's own among them; empty while the user types.
QValidator *portValidator(QObject *parent)
{
    // Extends the character class by the ten digits that start at the locale's zero. With
    // Arabic-Indic digits the zero is U+0660, so the range becomes 660 to 669 in hexadecimal and
    // the pattern [0-9\x{660}-\x{669}]*. Going through UCS-4 turns a digit stored as a surrogate
    // pair into one code point; a zero digit that is not exactly one code point leaves only 0-9.
    const QLocale locale;
    QString digits = QStringLiteral("0-9");
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    if (zero.size() == 1 && zero.front() != '0')
        digits += QStringLiteral("\\x{%1}-\\x{%2}").arg(zero.front(), 0, 16).arg(zero.front() + 9, 0, 16);
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[%1]*").arg(digits)), parent);
}

} // namespace

// Returns a widget without a parent, which the scroll area in buildWindow() takes over.
// Exclusions, protocol and text lines get their values here, before their signals are connected;
// the summaries, the transport caption and the two switches stay blank until the constructor's
// refresh().
QWidget *ProfileEditor::buildForm()
{
    Widgets &ui = *m_ui;
    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(20, 16, 20, 20);
    form->setSpacing(0);

    // Connection.
    QFormLayout *connection = section(form, QStringLiteral("Connection"));
    addLines(connection, editor::FormSection::connection);
    ui.transportIcon = new kit::SymbolView(std::nullopt, 14);
    ui.transportIcon->setObjectName(QStringLiteral("editorTransportIcon"));
    ui.transportCaption = kit::plainLabel(QString(), kit::TextStyle::caption, kit::Tone::secondary,
                                          kit::LabelOption::wraps);
    ui.transportCaption->setObjectName(QStringLiteral("editorTransportCaption"));
    QWidget *caption = Widgets::markedLine(ui.transportIcon, ui.transportCaption, QMargins(0, 2, 0, 0), 6);
    // A row added as a single widget spans both columns, so the caption begins under the labels
    // and not under the fields.
    connection->addRow(caption);

    // Folders.
    QFormLayout *folders = section(form, QStringLiteral("Folders"));
    addLines(folders, editor::FormSection::folders);
    folders->addRow(note(QStringLiteral("Paths beginning with / start at the FTP root. Other paths start in the login "
                                        "folder.")));

    // Sync contents.
    QFormLayout *contents = section(form, QStringLiteral("Sync contents"));
    ui.syncSummary = kit::plainLabel(QString(), kit::TextStyle::caption, kit::Tone::secondary);
    ui.syncSummary->setObjectName(QStringLiteral("editorSyncSummary"));
    ui.editSyncContents = kit::plainButton(QStringLiteral("Edit sync contents…"), QStringLiteral("editorEditSyncContents"));
    kit::setSymbol(ui.editSyncContents, kit::Symbol::checklist);
    contents->addRow(summaryRow(ui.syncSummary, ui.editSyncContents));
    contents->addRow(note(QStringLiteral("This list controls uploads, downloads and server checks. Adding items "
                                         "resynchronises them on save. Removing items keeps both copies and stops "
                                         "syncing them. Select none to pause the profile.")));

    // When saved.
    QFormLayout *whenSaved = section(form, QStringLiteral("When saved"));
    // Both switches are created unticked. Their signals are already connected when refresh() sets
    // them, which is why it blocks them while doing so.
    ui.startOnSave = new QCheckBox(QStringLiteral("Start watching this folder"));
    ui.startOnSave->setObjectName(QStringLiteral("editorStartOnSave"));
    whenSaved->addRow(ui.startOnSave);
    ui.downloadFirst = new QCheckBox(QStringLiteral("Download server files to the local folder first"));
    ui.downloadFirst->setObjectName(QStringLiteral("editorDownloadFirst"));
    whenSaved->addRow(ui.downloadFirst);
    ui.downloadSummary = kit::plainLabel(QString(), kit::TextStyle::caption, kit::Tone::secondary);
    ui.downloadSummary->setObjectName(QStringLiteral("editorDownloadSummary"));
    ui.chooseDownload = kit::plainButton(QStringLiteral("Choose files and folders…"), QStringLiteral("editorChooseDownload"));
    // Summary and button share one widget so that refresh() can hide the pair with a single call
    // when no download is wanted.
    ui.downloadRow = summaryRow(ui.downloadSummary, ui.chooseDownload);
    whenSaved->addRow(ui.downloadRow);
    ui.downloadNote = note(QStringLiteral("Downloads selected items that are missing locally or newer on the server. "
                                          "Older local versions are backed up before replacement. Watching starts "
                                          "afterwards for your selected sync contents."),
                           "editorDownloadNote");
    whenSaved->addRow(ui.downloadNote);
    ui.watchNote = note(QStringLiteral("New and changed local files upload after watching starts."), "editorWatchNote");
    whenSaved->addRow(ui.watchNote);

    // Excluded files and folders.
    form->addSpacing(14);
    ui.advanced = new QToolButton;
    ui.advanced->setObjectName(QStringLiteral("editorAdvanced"));
    ui.advanced->setText(QStringLiteral("Excluded files and folders"));
    ui.advanced->setCheckable(true);
    // The unchecked state, the right arrow and the hidden content further down have to agree:
    // toggled is not emitted for the initial state, so nothing would bring them into line.
    ui.advanced->setChecked(false);
    ui.advanced->setAutoRaise(true);
    ui.advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui.advanced->setArrowType(Qt::RightArrow);
    ui.advanced->setFont(kit::font(kit::TextStyle::headline));
    form->addWidget(ui.advanced, 0, Qt::AlignLeft);
    ui.advancedContent = new QWidget;
    auto *advanced = new QVBoxLayout(ui.advancedContent);
    advanced->setContentsMargins(4, 6, 0, 0);
    advanced->setSpacing(6);
    advanced->addWidget(note(QStringLiteral("One name or wildcard per line. Applies to uploads and initial downloads. "
                                            "Symbolic links are always skipped.")));
    ui.exclusions = new QPlainTextEdit;
    ui.exclusions->setObjectName(QStringLiteral("editorExclusions"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font comes with its own size; it is set to the pixel size of the body
    // text so that the box matches the rest of the form.
    mono.setPixelSize(kit::pixelSize(kit::TextStyle::body));
    ui.exclusions->setFont(mono);
    ui.exclusions->setFixedHeight(112);
    // Tab moves on to the next widget instead of typing a tab character into the list, so the
    // keyboard user is not caught in the box.
    ui.exclusions->setTabChangesFocus(true);
    ui.exclusions->setPlainText(m_session->draft().exclusions);
    advanced->addWidget(ui.exclusions);
    ui.advancedContent->setVisible(false);
    form->addWidget(ui.advancedContent);
    // Takes up the spare height when the form is shorter than the viewport, so the sections stay
    // together at the top.
    form->addStretch(1);

    connect(ui.advanced, &QToolButton::toggled, this, [this](bool open) {
        m_ui->advanced->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_ui->advancedContent->setVisible(open);
    });
    // Every widget holds the draft's value by now: only the user's edits
    // reach the session.
    connect(ui.exclusions, &QPlainTextEdit::textChanged, this,
            [this] { m_session->setExclusions(typedText(*m_ui->exclusions)); });
    connect(ui.startOnSave, &QCheckBox::toggled, m_session, &editor::EditorSession::setStartOnSave);
    connect(ui.downloadFirst, &QCheckBox::toggled, m_session, &editor::EditorSession::setDownloadFirst);
    connect(ui.editSyncContents, &QPushButton::clicked, this, &ProfileEditor::chooseSyncFiles);
    connect(ui.chooseDownload, &QPushButton::clicked, this, &ProfileEditor::chooseDownloadFiles);
    return content;
}

// Adds the fields of one section in table order. Both ui.lines and the textChanged handlers keep
// hold of the table's entries themselves, not copies, so the table behind formFields() must
// outlive the window. The order of the calls also counts: the first line edit added in buildForm()
// becomes the one that appear() focuses.
void ProfileEditor::addLines(QFormLayout *layout, editor::FormSection section)
{
    Widgets &ui = *m_ui;
    for (const editor::FormField &field : editor::formFields()) {
        if (field.section != section)
            continue;
        const QString objectName = QString::fromLatin1(field.objectName);
        if (field.kind == editor::FieldKind::protocol) {
            ui.protocol = new QComboBox;
            ui.protocol->setObjectName(objectName);
            for (const TransferProtocol protocol : allTransferProtocols())
                ui.protocol->addItem(rawValue(protocol), QVariant::fromValue(int(protocol)));
            // Items stand in the order of allTransferProtocols(), so a position in that list is
            // also the combo box's index, here and in protocolChosen(). The index is set before
            // the signal is connected; otherwise opening a profile would run chooseProtocol() and
            // could replace its stored port.
            ui.protocol->setCurrentIndex(int(allTransferProtocols().indexOf(m_session->draft().transport)));
            connect(ui.protocol, &QComboBox::currentIndexChanged, this, &ProfileEditor::protocolChosen);
            layout->addRow(rowLabel(field.label, ui.protocol), ui.protocol);
            continue;
        }

        auto *edit = new QLineEdit;
        edit->setObjectName(objectName);
        edit->setPlaceholderText(field.prompt);
        // What goes into the layout: the edit itself, except for the folder, where it becomes a
        // widget holding the edit and its button.
        QWidget *row = edit;
        switch (field.kind) {
        case editor::FieldKind::port:
            edit->setMaxLength(12);
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
            edit->setValidator(portValidator(edit));
            // Caps the growth that the section's field policy would otherwise allow across the
            // whole panel.
            edit->setMaximumWidth(120);
            break;
        case editor::FieldKind::password:
            edit->setEchoMode(QLineEdit::Password);
            break;
        case editor::FieldKind::folder: {
            row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(edit, 1);
            ui.chooseFolder = kit::plainButton(QStringLiteral("Choose…"), QStringLiteral("editorChooseFolder"));
            line->addWidget(ui.chooseFolder);
            connect(ui.chooseFolder, &QPushButton::clicked, this, &ProfileEditor::chooseFolder);
            break;
        }
        // The protocol kind has already left through the continue above, so its label is not
        // reached.
        case editor::FieldKind::text:
        case editor::FieldKind::protocol:
            break;
        }
        // Filled before connecting, so the initial text does not come back to the session as an
        // edit.
        edit->setText(m_session->text(field));
        connect(edit, &QLineEdit::textChanged, m_session,
                [session = m_session, &field](const QString &text) { session->edit(field, text); });
        ui.lines.emplace_back(&field, edit);
        // The label is tied to the edit and not to the row, so that its buddy and accessible name
        // belong to the widget that takes the typing, also where a button sits beside it.
        layout->addRow(rowLabel(field.label, edit), row);
    }
}

// A combo box reports index -1 when nothing is selected, so out-of-range values are ignored. The
// session must be told of the protocol first, because the port text read afterwards is the one
// that goes with it.
void ProfileEditor::protocolChosen(int index)
{
    const QList<TransferProtocol> protocols = allTransferProtocols();
    if (index < 0 || index >= protocols.size())
        return;
    m_session->chooseProtocol(protocols[index]);
    // The protocol brings its port, which the port's line shows.
    QLineEdit *port = m_ui->line(editor::FieldKind::port);
    // Without the blocker the new port would return to the session through textChanged as though
    // the user had typed it.
    const QSignalBlocker blocker(port);
    port->setText(m_session->text(editor::formField(editor::FieldKind::port)));
}

void ProfileEditor::chooseFolder()
{
    if (!m_chooseFolder)
        return;
    // From the folder in the field, else from home (never the working folder
    // the application happened to start in).
    const QString &typed = m_session->draft().localFolder;
    const QString start = typed.isEmpty() ? QDir::homePath() : typed;
    const std::optional<QString> chosen = m_chooseFolder(this, start);
    // A cancelled or empty choice leaves the field and the draft as they were.
    if (!chosen || chosen->isEmpty())
        return;
    // Stored with its symbolic links resolved.
    const QString canonical = QFileInfo(*chosen).canonicalFilePath();
    // Signals are deliberately not blocked here, as textChanged is what carries the path into the
    // draft. canonicalFilePath() is empty for a path that does not exist, and the chosen path is
    // then used as it is. If /home/site is a link to /data/site, the field shows /data/site.
    m_ui->line(editor::FieldKind::folder)->setText(canonical.isEmpty() ? *chosen : canonical);
}

} // namespace corvane
