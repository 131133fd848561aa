#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace corvane::kit {

// A warning or a confirmation of the application: a message box titled
// "Corvane" with the orange warning triangle, its texts plain text. The
// caller adds the text and the buttons.
QMessageBox *warningBox(const QString &objectName, QWidget *parent);

// A confirmation's question, in bold, above its message, which is wide
// enough to read as lines rather than a column.
void setQuestion(QMessageBox *box, const QString &question, const QString &message);

} // namespace corvane::kit
