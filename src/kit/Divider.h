#pragma once

class QFrame;
class QWidget;

namespace corvane::kit {

// The sunken line between a dialog's sections (its header, form, status
// and buttons).
QFrame *sectionDivider(QWidget *parent = nullptr);

// A one-pixel horizontal rule in the quaternary tone, between the parts of
// a card.
QWidget *rule(QWidget *parent = nullptr);

} // namespace corvane::kit
