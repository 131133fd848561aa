#pragma once

#include "editor/widgets/ProfileEditor.h"

#include <QMargins>
#include <QString>

#include <utility>
#include <vector>

namespace corvane {

// The profile editor's widgets, shared by its source files.
struct ProfileEditor::Widgets {
    // A line of a mark and a text beside it, both at the top: the
    // protocol's caption and the status line.
    static QWidget *markedLine(kit::SymbolView *mark, QLabel *text, const QMargins &margins, int spacing);

    // The text line of each row of editor::formFields() but the protocol's,
    // in the table's order.
    std::vector<std::pair<const editor::FormField *, QLineEdit *>> lines;
    // The first line of that kind.
    QLineEdit *line(editor::FieldKind kind) const;

    QComboBox *protocol = nullptr;
    kit::SymbolView *transportIcon = nullptr;
    QLabel *transportCaption = nullptr;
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
