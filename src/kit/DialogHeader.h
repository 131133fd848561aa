#pragma once

#include "kit/PlainText.h"
#include "kit/Symbol.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace corvane::kit {

// How a dialog's header is laid out: the teal symbol's size, the space
// between it and the texts, the space between the title and the subtitle,
// and the subtitle's style and options.
struct DialogHeaderLook {
    int symbolSize = 30;
    int spacing = 14;
    int titleSpacing = 4;
    TextStyle subtitleStyle = TextStyle::body;
    LabelOptions subtitleOptions = LabelOption::none;
};

// The header of a dialog: a teal symbol beside its title (title 2, bold)
// over a secondary subtitle.
struct DialogHeader {
    QHBoxLayout *layout;
    QLabel *title;
    QLabel *subtitle;
};

// The widgets are made with the parent given (none: the layout's owner
// takes them).
DialogHeader dialogHeader(Symbol symbol, const QString &title, const QString &subtitle, const DialogHeaderLook &look,
                          QWidget *parent = nullptr);

} // namespace corvane::kit
