#pragma once

// Finding, clicking and typing into widgets by object name, the way a user
// works them: mouse clicks and key presses on the real widget.

#include <QAbstractButton>
#include <QAnyStringView>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QTest>

namespace corvane::test {

// The first object below parent of that name and type, or null.
template <class T = QWidget>
T *child(const QObject *parent, QAnyStringView name)
{
    return parent ? parent->findChild<T *>(name.toString()) : nullptr;
}

inline QString labelText(const QObject *parent, QAnyStringView name)
{
    const QLabel *label = child<QLabel>(parent, name);
    return label ? label->text() : QString();
}

inline QString buttonText(const QObject *parent, QAnyStringView name)
{
    const QAbstractButton *button = child<QAbstractButton>(parent, name);
    return button ? button->text() : QString();
}

// Clicks the widget, which must show and take clicks.
inline void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible() && widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton);
}

inline void click(const QObject *parent, QAnyStringView name)
{
    click(child(parent, name));
}

// Replaces a line edit's text the way a user does: select all, then type.
inline void retype(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

inline void retype(const QObject *parent, QAnyStringView name, const QString &text)
{
    retype(child<QLineEdit>(parent, name), text);
}

} // namespace corvane::test
