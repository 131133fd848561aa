#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace corvane {

// Every failure the application raises derives from Error. Callers show
// localizedDescription(); the built-in checks print debugDescription().
class Error : public std::exception {
public:
    virtual QString localizedDescription() const = 0;
    virtual QString debugDescription() const = 0;
    const char *what() const noexcept override;

protected:
    mutable QByteArray m_what;
};

// The application's own failure: one complete, user-facing message.
class SyncError final : public Error {
public:
    static SyncError message(const QString &text) { return SyncError(text); }
    explicit SyncError(QString text) : m_text(std::move(text)) {}

    const QString &text() const { return m_text; }
    QString localizedDescription() const override { return m_text; }
    // message("…") with the text as a quoted literal.
    QString debugDescription() const override;

private:
    QString m_text;
};

// A stopped handle or task. Carries no message; workers end quietly on it.
class CancellationError final : public Error {
public:
    QString localizedDescription() const override;
    QString debugDescription() const override;
};

// A failure of a platform service (file system, JSON decoding), passed on
// with the platform's own wording.
class SystemError final : public Error {
public:
    explicit SystemError(QString description) : m_description(std::move(description)) {}
    // "<what>: <strerror(errnum)>" for a failed system call on a path.
    static SystemError fromErrno(int errnum, const QString &what);

    QString localizedDescription() const override { return m_description; }
    QString debugDescription() const override { return m_description; }

private:
    QString m_description;
};

// The user-facing text of any exception that reaches a caller.
QString localizedDescription(const std::exception &error);
// The checks' textual description of any exception.
QString debugDescription(const std::exception &error);

} // namespace corvane
