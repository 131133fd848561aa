#include "kit/FirstFrame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <memory>

namespace corvane::kit {

namespace {

using namespace std::chrono_literals;

constexpr auto kLongestWait = 1s;

// Watches the native window for its first exposure; owned by the widget,
// and gone as soon as it has run its function.
class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QWidget *window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->winId(); // the native window exists from here on
        window->windowHandle()->installEventFilter(this);
        QTimer::singleShot(kLongestWait, this, &FirstFrameWatch::run);
        if (window->windowHandle()->isExposed())
            QTimer::singleShot(0, this, &FirstFrameWatch::run);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            // Queued: the frame is painted while the expose event is handled,
            // after this filter.
            QTimer::singleShot(0, this, &FirstFrameWatch::run);
        }
        return false;
    }

private:
    void run()
    {
        if (!m_then)
            return;
        const std::function<void()> then = std::move(m_then);
        m_then = nullptr;
        deleteLater();
        then();
    }

    std::function<void()> m_then;
};

} // namespace

void afterFirstFrame(QWidget *window, std::function<void()> then)
{
    new FirstFrameWatch(window, std::move(then)); // parented to the window
}

} // namespace corvane::kit
