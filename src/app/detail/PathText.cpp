/*
 * Shows a path in a frameless, read-only text edit that is as tall as its wrapped lines, up to a
 * cap. A new text or a new width leads to heightForWidth(), which counts the lines in a separate
 * document and keeps the height until the text or the font changes. The result is set as the
 * widget's fixed height.
 */
#include "app/detail/PathText.h"

#include "kit/TextStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>

namespace corvane {

PathText::PathText(const QString &objectName, QWidget *parent) : QTextEdit(parent)
{
    setObjectName(objectName);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kit::pixelSize(kit::TextStyle::callout));
    setFont(mono);
    document()->setDefaultFont(mono);
    document()->setDocumentMargin(0);
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // Ignored lets the layout give the path any width, however long its text is; the height then
    // follows from that width.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PathText::setText(const QString &text)
{
    // The check for an empty document lets a first call with an empty text through, so that the
    // height is set then too.
    if (text == m_text && !document()->isEmpty())
        return;
    m_text = text;
    // The kept heights belong to the old text and have to go before heightForWidth() is asked
    // below.
    m_heights.clear();
    setPlainText(text);
    setAccessibleName(text);
    setFixedHeight(heightForWidth(width()));
    updateGeometry();
}

int PathText::lineCountAt(int width) const
{
    // Counting in a document of its own leaves the visible one untouched. Font, margin and wrap
    // mode have to match those set in the constructor, or the count would differ from the lines
    // shown.
    QTextDocument probe;
    probe.setDefaultFont(font());
    probe.setDocumentMargin(0);
    QTextOption option = probe.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    probe.setDefaultTextOption(option);
    probe.setPlainText(m_text);
    probe.setTextWidth(std::max(1, width));
    probe.documentLayout()->documentSize(); // lays the text out
    int lines = 0;
    for (QTextBlock block = probe.begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout()->lineCount());
    return lines;
}

int PathText::heightForWidth(int width) const
{
    if (width <= 0)
        width = 400;
    if (const std::optional<int> height = m_heights.find(width))
        return *height;
    // A path of five lines at a line spacing of 17 is cut to three: 17 * 3 + 2 = 53 pixels.
    const int lines = std::clamp(lineCountAt(width), 1, maxLines);
    const int height = QFontMetrics(font()).lineSpacing() * lines + 2;
    m_heights.store(width, height);
    return height;
}

QSize PathText::sizeHint() const
{
    return {QTextEdit::sizeHint().width(), heightForWidth(width())};
}

QSize PathText::minimumSizeHint() const
{
    return {0, heightForWidth(width())};
}

void PathText::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_heights.clear();
}

void PathText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // This changes the height alone, so the resize it causes meets the same width, finds the kept
    // height and ends there.
    setFixedHeight(heightForWidth(width()));
    // Keeps the start of a path taller than the cap in view after the text wraps anew.
    verticalScrollBar()->setValue(0);
}

void PathText::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

} // namespace corvane
