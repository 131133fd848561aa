/*
 * Builds a dialog's header row from a symbol and two stacked labels, and returns the layout with
 * both labels so that the caller can place the row and change the texts later.
 */
#include "kit/DialogHeader.h"

#include "kit/SymbolView.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::kit {

DialogHeader dialogHeader(Symbol symbol, const QString &title, const QString &subtitle, const DialogHeaderLook &look,
                          QWidget *parent)
{
    // The layout has no parent yet, so it belongs to the caller until it is added to another
    // layout or set on a widget.
    DialogHeader header{new QHBoxLayout, nullptr, nullptr};
    header.layout->setSpacing(look.spacing);
    auto *mark = new SymbolView(symbol, look.symbolSize, parent);
    mark->setColor(colors::teal);
    header.layout->addWidget(mark, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(look.titleSpacing);
    header.title = plainLabel(title, TextStyle::title2, Tone::primary, LabelOption::none, parent);
    header.title->setFont(font(TextStyle::title2, Weight::bold));
    titles->addWidget(header.title);
    header.subtitle = plainLabel(subtitle, look.subtitleStyle, Tone::secondary, look.subtitleOptions, parent);
    titles->addWidget(header.subtitle);
    header.layout->addLayout(titles, 1);
    return header;
}

} // namespace corvane::kit
