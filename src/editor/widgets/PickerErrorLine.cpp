/*
 * Lays out an error line as mark, wrapping message and Retry button, and works out how tall such a
 * line will be without building it. The constructor and preferredHeight() rely on the same margin,
 * mark and spacing constants, so a change to the layout has to be made in both. A click on the
 * button is passed on together with the folder's path.
 */
#include "editor/widgets/PickerErrorLine.h"

#include "kit/PlainButton.h"
#include "kit/PlainText.h"
#include "kit/SymbolView.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace corvane {

namespace {

constexpr int margin = 12;
constexpr int markSize = 14;
constexpr int spacing = 8;

// Measured from a throwaway button on the first call, so a QApplication must exist by then; later
// calls reuse the number.
int retryWidth()
{
    static const int width = QPushButton(QStringLiteral("Retry")).sizeHint().width();
    return width;
}

int retryHeight()
{
    static const int height = QPushButton(QStringLiteral("Retry")).sizeHint().height();
    return height;
}

} // namespace

PickerErrorLine::PickerErrorLine(const QString &path, const QString &message, int indent, QWidget *parent)
    : QWidget(parent), m_path(path)
{
    setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(margin + indent, margin, margin, margin);
    layout->setSpacing(spacing);

    auto *mark = new kit::SymbolView(kit::Symbol::exclamationmarkCircle, markSize, this);
    mark->setColor(kit::colors::orange);
    layout->addWidget(mark, 0, Qt::AlignTop);

    m_text = kit::plainLabel(message, kit::TextStyle::caption, kit::Tone::primary,
                             kit::LabelOption::selectable | kit::LabelOption::wraps, this);
    m_text->setObjectName(QStringLiteral("pickerErrorText"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_text, 1, Qt::AlignTop);

    m_retry = kit::plainButton(QStringLiteral("Retry"), QStringLiteral("pickerRetry"), this);
    m_retry->setProperty("path", path);
    m_retry->setAccessibleName(QStringLiteral("Retry"));
    layout->addWidget(m_retry, 0, Qt::AlignTop);
    connect(m_retry, &QPushButton::clicked, this, [this] { Q_EMIT retryClicked(m_path); });
}

void PickerErrorLine::setMessage(const QString &message)
{
    if (m_text->text() != message)
        m_text->setText(message);
}

int PickerErrorLine::preferredHeight(const QString &message, int width, int indent)
{
    // The width the layout leaves for the message: at width 400, indent 0 and a 60 wide button,
    // 400 - 24 - 14 - 60 - 16 = 286. The floor of 80 keeps the wrap width positive in a very
    // narrow view.
    const int textWidth = std::max(80, width - 2 * margin - indent - markSize - retryWidth() - 2 * spacing);
    const QFontMetrics metrics(kit::font(kit::TextStyle::caption));
    const int textHeight =
        metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft, message).height();
    // The tallest of message, button and mark decides, so a one-line message still leaves room for
    // the button.
    return std::max({textHeight, retryHeight(), markSize}) + 2 * margin + 2;
}

} // namespace corvane
