// The profile editor's form: its sections and fields, how they are filled
// from the draft, and the reactions that keep the draft consistent.

#include "editor/widgets/ProfileEditor.h"

#include "editor/widgets/ProfileEditorWidgets.h"
#include "kit/Icons.h"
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

QPushButton *ProfileEditor::Widgets::button(const QString &text, const char *objectName)
{
    auto *push = new QPushButton(text);
    push->setObjectName(QString::fromLatin1(objectName));
    push->setAutoDefault(false);
    return push;
}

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

QLineEdit *field(const char *objectName, const QString &prompt = QString())
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setPlaceholderText(prompt);
    return edit;
}


// One section of the grouped form: its title over a rounded panel whose
// form layout the caller fills.
QFormLayout *section(QVBoxLayout *form, const QString &title)
{
    QLabel *heading = kit::plainLabel(title, kit::TextStyle::headline, kit::Tone::secondary);
    form->addSpacing(form->count() == 0 ? 0 : 14);
    form->addWidget(heading);
    form->addSpacing(6);
    auto *panel = new kit::RoundedPanel(8);
    auto *layout = new QFormLayout(panel);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(8);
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
    QString text = edit.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Digits only, the locale's own among them; empty while the user types.
QValidator *portValidator(QObject *parent)
{
    const QLocale locale;
    QString digits = QStringLiteral("0-9");
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    if (zero.size() == 1 && zero.front() != '0')
        digits += QStringLiteral("\\x{%1}-\\x{%2}").arg(zero.front(), 0, 16).arg(zero.front() + 9, 0, 16);
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[%1]*").arg(digits)), parent);
}

QString portText(int64_t port)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(port));
}

// The port a field's text stands for; 0, which validation refuses, for an
// empty field.
int64_t portValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong value = QLocale().toLongLong(trimmed, &ok);
    if (ok)
        return value;
    const qlonglong plain = QLocale::c().toLongLong(trimmed, &ok);
    return ok ? plain : 0;
}

} // namespace

QWidget *ProfileEditor::buildForm()
{
    Widgets &ui = *m_ui;
    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(20, 16, 20, 20);
    form->setSpacing(0);

    // Connection.
    QFormLayout *connection = section(form, QStringLiteral("Connection"));
    ui.name = field("editorName", QStringLiteral("My website"));
    connection->addRow(rowLabel(QStringLiteral("Profile name"), ui.name), ui.name);
    ui.host = field("editorHost", QStringLiteral("ftp.example.com"));
    connection->addRow(rowLabel(QStringLiteral("Server"), ui.host), ui.host);
    ui.protocol = new QComboBox;
    ui.protocol->setObjectName(QStringLiteral("editorProtocol"));
    for (const TransferProtocol protocol : allTransferProtocols())
        ui.protocol->addItem(rawValue(protocol), QVariant::fromValue(int(protocol)));
    connection->addRow(rowLabel(QStringLiteral("Protocol"), ui.protocol), ui.protocol);
    ui.port = field("editorPort");
    ui.port->setMaxLength(12);
    ui.port->setInputMethodHints(Qt::ImhDigitsOnly);
    ui.port->setValidator(portValidator(ui.port));
    ui.port->setMaximumWidth(120);
    connection->addRow(rowLabel(QStringLiteral("Port"), ui.port), ui.port);
    ui.username = field("editorUsername");
    connection->addRow(rowLabel(QStringLiteral("Username"), ui.username), ui.username);
    ui.password = field("editorPassword");
    ui.password->setEchoMode(QLineEdit::Password);
    connection->addRow(rowLabel(QStringLiteral("Password"), ui.password), ui.password);
    ui.transportIcon = new kit::SymbolView(std::nullopt, 14);
    ui.transportIcon->setObjectName(QStringLiteral("editorTransportIcon"));
    ui.transportCaption = kit::plainLabel(QString(), kit::TextStyle::caption, kit::Tone::secondary,
                                          kit::LabelOption::wraps);
    ui.transportCaption->setObjectName(QStringLiteral("editorTransportCaption"));
    QWidget *caption = Widgets::markedLine(ui.transportIcon, ui.transportCaption, QMargins(0, 2, 0, 0), 6);
    connection->addRow(caption);

    // Folders.
    QFormLayout *folders = section(form, QStringLiteral("Folders"));
    ui.remoteFolder = field("editorRemoteFolder", QStringLiteral("/public_html"));
    folders->addRow(rowLabel(QStringLiteral("Remote folder"), ui.remoteFolder), ui.remoteFolder);
    auto *local = new QWidget;
    auto *localRow = new QHBoxLayout(local);
    localRow->setContentsMargins(0, 0, 0, 0);
    ui.localFolder = field("editorLocalFolder", QStringLiteral("Choose a folder…"));
    localRow->addWidget(ui.localFolder, 1);
    ui.chooseFolder = Widgets::button(QStringLiteral("Choose…"), "editorChooseFolder");
    localRow->addWidget(ui.chooseFolder);
    folders->addRow(rowLabel(QStringLiteral("Local folder"), ui.localFolder), local);
    folders->addRow(note(QStringLiteral("Paths beginning with / start at the FTP root. Other paths start in the login "
                                        "folder.")));

    // Sync contents.
    QFormLayout *contents = section(form, QStringLiteral("Sync contents"));
    ui.syncSummary = kit::plainLabel(QString(), kit::TextStyle::caption, kit::Tone::secondary);
    ui.syncSummary->setObjectName(QStringLiteral("editorSyncSummary"));
    ui.editSyncContents = Widgets::button(QStringLiteral("Edit sync contents…"), "editorEditSyncContents");
    kit::setSymbol(ui.editSyncContents, kit::Symbol::checklist);
    contents->addRow(summaryRow(ui.syncSummary, ui.editSyncContents));
    contents->addRow(note(QStringLiteral("This list controls uploads, downloads and server checks. Adding items "
                                         "resynchronises them on save. Removing items keeps both copies and stops "
                                         "syncing them. Select none to pause the profile.")));

    // When saved.
    QFormLayout *whenSaved = section(form, QStringLiteral("When saved"));
    ui.startOnSave = new QCheckBox(QStringLiteral("Start watching this folder"));
    ui.startOnSave->setObjectName(QStringLiteral("editorStartOnSave"));
    whenSaved->addRow(ui.startOnSave);
    ui.downloadFirst = new QCheckBox(QStringLiteral("Download server files to the local folder first"));
    ui.downloadFirst->setObjectName(QStringLiteral("editorDownloadFirst"));
    whenSaved->addRow(ui.downloadFirst);
    ui.downloadSummary = kit::plainLabel(QString(), kit::TextStyle::caption, kit::Tone::secondary);
    ui.downloadSummary->setObjectName(QStringLiteral("editorDownloadSummary"));
    ui.chooseDownload = Widgets::button(QStringLiteral("Choose files and folders…"), "editorChooseDownload");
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
    mono.setPixelSize(kit::pixelSize(kit::TextStyle::body));
    ui.exclusions->setFont(mono);
    ui.exclusions->setFixedHeight(112);
    ui.exclusions->setTabChangesFocus(true);
    advanced->addWidget(ui.exclusions);
    ui.advancedContent->setVisible(false);
    form->addWidget(ui.advancedContent);
    form->addStretch(1);

    connect(ui.advanced, &QToolButton::toggled, this, [this](bool open) {
        m_ui->advanced->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_ui->advancedContent->setVisible(open);
    });
    return content;
}

void ProfileEditor::fillForm()
{
    // Filled with every signal blocked: the reactions are connected only
    // afterwards, so filling never clears a stored profile's selections or
    // resets its port.
    Widgets &ui = *m_ui;
    const QSignalBlocker blockers[] = {QSignalBlocker(ui.name),         QSignalBlocker(ui.host),
                                       QSignalBlocker(ui.protocol),     QSignalBlocker(ui.port),
                                       QSignalBlocker(ui.username),     QSignalBlocker(ui.remoteFolder),
                                       QSignalBlocker(ui.localFolder),  QSignalBlocker(ui.exclusions),
                                       QSignalBlocker(ui.startOnSave),  QSignalBlocker(ui.downloadFirst)};
    ui.name->setText(m_draft.name);
    ui.host->setText(m_draft.host);
    ui.protocol->setCurrentIndex(int(allTransferProtocols().indexOf(m_draft.transport)));
    ui.port->setText(portText(m_draft.port));
    ui.username->setText(m_draft.username);
    ui.remoteFolder->setText(m_draft.remoteFolder);
    ui.localFolder->setText(m_draft.localFolder);
    ui.exclusions->setPlainText(m_draft.exclusions);
    ui.startOnSave->setChecked(m_startOnSave);
    ui.downloadFirst->setChecked(m_downloadFirst);
}

void ProfileEditor::connectReactions()
{
    Widgets &ui = *m_ui;
    // A connection field that takes a new value drops both selections.
    const auto connectionField = [this](QLineEdit *edit, QString Profile::*member) {
        connect(edit, &QLineEdit::textChanged, this, [this, member](const QString &text) {
            if (m_draft.*member == text)
                return;
            m_draft.*member = text;
            connectionFieldChanged();
        });
    };
    connectionField(ui.host, &Profile::host);
    connectionField(ui.username, &Profile::username);
    connectionField(ui.remoteFolder, &Profile::remoteFolder);
    connect(ui.port, &QLineEdit::textChanged, this, [this](const QString &text) {
        const int64_t port = portValue(text);
        if (m_draft.port == port)
            return;
        m_draft.port = port;
        connectionFieldChanged();
    });
    connect(ui.protocol, &QComboBox::currentIndexChanged, this, &ProfileEditor::protocolChanged);

    connect(ui.name, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.name = text; });
    connect(ui.localFolder, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.localFolder = text; });
    connect(ui.exclusions, &QPlainTextEdit::textChanged, this,
            [this] { m_draft.exclusions = typedText(*m_ui->exclusions); });
    connect(ui.chooseFolder, &QPushButton::clicked, this, &ProfileEditor::chooseFolder);

    connect(ui.startOnSave, &QCheckBox::toggled, this, [this](bool on) {
        m_startOnSave = on;
        refresh();
    });
    connect(ui.downloadFirst, &QCheckBox::toggled, this, &ProfileEditor::downloadFirstChanged);
    connect(ui.editSyncContents, &QPushButton::clicked, this, &ProfileEditor::chooseSyncFiles);
    connect(ui.chooseDownload, &QPushButton::clicked, this, &ProfileEditor::chooseDownloadFiles);
}

void ProfileEditor::connectionFieldChanged()
{
    m_draft.initialDownloadSelection.reset();
    m_draft.syncSelection.reset();
    refresh();
}

void ProfileEditor::protocolChanged(int index)
{
    const QList<TransferProtocol> protocols = allTransferProtocols();
    if (index < 0 || index >= protocols.size())
        return;
    m_draft.transport = protocols[index];
    connectionFieldChanged();
    // Every protocol change brings that protocol's port, replacing a typed one.
    const int64_t port = defaultPort(m_draft.transport);
    {
        const QSignalBlocker blocker(m_ui->port);
        m_ui->port->setText(portText(port));
    }
    if (m_draft.port != port) {
        m_draft.port = port;
        connectionFieldChanged();
    }
}

void ProfileEditor::downloadFirstChanged(bool on)
{
    m_downloadFirst = on;
    refresh();
    if (on && m_loaded && !m_draft.initialDownloadSelection)
        chooseDownloadFiles();
}

void ProfileEditor::chooseFolder()
{
    if (!m_chooseFolder)
        return;
    // From the folder in the field, else from home (never the working folder
    // the application happened to start in).
    const QString start = m_draft.localFolder.isEmpty() ? QDir::homePath() : m_draft.localFolder;
    const std::optional<QString> chosen = m_chooseFolder(this, start);
    if (!chosen || chosen->isEmpty())
        return;
    // Stored with its symbolic links resolved.
    const QString canonical = QFileInfo(*chosen).canonicalFilePath();
    m_ui->localFolder->setText(canonical.isEmpty() ? *chosen : canonical);
}

} // namespace corvane
