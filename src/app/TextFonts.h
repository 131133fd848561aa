#pragma once

#include "kit/TextStyle.h"

#include <QFont>

class QLabel;

namespace corvane {

// The system font at a pixel size and weight, with letter spacing
// (tracking) in logical pixels: the small capital captions of the windows.
QFont trackedFont(int pixelSize, kit::Weight weight, qreal tracking = 0);

// A plain-text caption in that font and the secondary or tertiary tone.
QLabel *captionLabel(const QString &text, int pixelSize, kit::Weight weight, qreal tracking,
                     kit::Tone tone = kit::Tone::secondary, QWidget *parent = nullptr);

} // namespace corvane
