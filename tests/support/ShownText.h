#pragma once

// What the user reads of a text that Qt takes as Qt::AutoText (tooltips,
// status tips, "What's This?"): rich text when it merely looks like markup.
// For window tests only (needs QtGui).

#include <QString>
#include <QTextDocument>

namespace corvane::test {

inline QString shownAsTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace corvane::test
