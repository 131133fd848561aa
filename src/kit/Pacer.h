#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace corvane::kit {

// Runs a refresh at most once per interval, however often it is asked for:
// a request after a quiet interval runs it at once; requests within the
// interval that follows run it once when that interval is over, with
// whatever is current then. What a person reads stays at most one interval
// behind, and a burst of changes costs a refresh per interval, not one per
// change.
class Pacer final : public QObject {
    Q_OBJECT

public:
    Pacer(std::chrono::milliseconds interval, std::function<void()> refresh, QObject *parent = nullptr);

    void request();
    // Whether a refresh is owed at the end of the current interval.
    bool pending() const { return m_pending; }

private:
    void intervalOver();

    std::function<void()> m_refresh;
    QTimer m_interval;
    bool m_pending = false;
};

} // namespace corvane::kit
