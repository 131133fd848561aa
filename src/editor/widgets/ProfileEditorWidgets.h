#pragma once

#include "editor/widgets/ProfileEditor.h"

#include <QMargins>
#include <QString>

namespace corvane {

// The profile editor's widgets, shared by its two source files.
struct ProfileEditor::Widgets {
    // A push button of the editor, never the default by accident.
    static QPushButton *button(const QString &text, const char *objectName);
    // A line of a mark and a text beside it, both at the top: the
    // protocol's caption and the status line.
    static QWidget *markedLine(kit::SymbolView *mark, QLabel *text, const QMargins &margins, int spacing);

    QLineEdit *name = nullptr;
    QLineEdit *host = nullptr;
    QComboBox *protocol = nullptr;
    QLineEdit *port = nullptr;
    QLineEdit *username = nullptr;
    QLineEdit *password = nullptr;
    kit::SymbolView *transportIcon = nullptr;
    QLabel *transportCaption = nullptr;
    QLineEdit *remoteFolder = nullptr;
    QLineEdit *localFolder = nullptr;
    QPushButton *chooseFolder = nullptr;
    QLabel *syncSummary = nullptr;
    QPushButton *editSyncContents = nullptr;
    QCheckBox *startOnSave = nullptr;
    QCheckBox *downloadFirst = nullptr;
    QWidget *downloadRow = nullptr;
    QLabel *downloadSummary = nullptr;
    QPushButton *chooseDownload = nullptr;
    QLabel *downloadNote = nullptr;
    QLabel *watchNote = nullptr;
    QToolButton *advanced = nullptr;
    QWidget *advancedContent = nullptr;
    QPlainTextEdit *exclusions = nullptr;
    QWidget *status = nullptr;
    kit::SymbolView *statusIcon = nullptr;
    QLabel *statusText = nullptr;
    QPushButton *test = nullptr;
    kit::BusyIndicator *testBusy = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *save = nullptr;
};

} // namespace corvane
