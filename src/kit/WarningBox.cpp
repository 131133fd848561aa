/*
 * Builds the application's message boxes in two steps: warningBox makes the box with its title,
 * icon and text format, then setQuestion fills in both texts and adjusts the labels that show
 * them. Those labels are internal to QMessageBox, so they are looked up by their text.
 */
#include "kit/WarningBox.h"

#include "kit/Icons.h"
#include "kit/TextStyle.h"

#include <QLabel>
#include <QMessageBox>

namespace corvane::kit {

namespace {

const QString windowTitle = QStringLiteral("Corvane");
constexpr int messageMinimumWidth = 380;

// The box's own label that shows this text.
QLabel *labelShowing(const QMessageBox *box, const QString &text)
{
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace

QMessageBox *warningBox(const QString &objectName, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setWindowTitle(windowTitle);
    setSymbol(box, Symbol::exclamationmarkTriangle, colors::orange);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void setQuestion(QMessageBox *box, const QString &question, const QString &message)
{
    box->setText(question);
    box->setInformativeText(message);
    // The lookups have to follow setText and setInformativeText, since a label is recognised only
    // by the text it already shows. Where none is found, the box keeps its default look.
    if (QLabel *title = labelShowing(box, question)) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    // QMessageBox::setTextFormat leaves the message's format alone.
    if (QLabel *text = labelShowing(box, message)) {
        text->setTextFormat(Qt::PlainText);
        text->setMinimumWidth(messageMinimumWidth);
    }
}

} // namespace corvane::kit
