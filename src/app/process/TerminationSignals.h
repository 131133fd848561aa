#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace corvane {

// SIGTERM, SIGINT and SIGHUP brought into the event loop: the handler only
// writes the signal's number into a pipe, whose reading end wakes the main
// thread, which emits received() there. One instance per process; the
// previous handlers come back when it is destroyed.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

Q_SIGNALS:
    void received(int signal);

private:
    void drain();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace corvane
