#pragma once

#include <QEvent>
#include <QObject>
#include <QTest>
#include <QWidget>

namespace corvane::test {

// Whether the widget, asked to repaint, paints again: the event loop that
// the windows run on goes on. Waits a few seconds at most.
inline bool paintsAgain(QWidget *widget)
{
    struct Watch final : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } watch;
    widget->installEventFilter(&watch);
    widget->update();
    const bool painted = QTest::qWaitFor([&watch] { return watch.paints > 0; }, 5000);
    widget->removeEventFilter(&watch);
    return painted;
}

} // namespace corvane::test
