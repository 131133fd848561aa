/*
 * Carries what a watch worker's run learns to the event handler as one variant value. The run
 * builds an event with a static factory and hands it to the main thread, where as() picks out the
 * payload by type.
 */
#pragma once

#include "model/Fingerprint.h"
#include "model/SavedState.h"

#include <QString>

#include <variant>

namespace corvane {

// The one message a watch worker sends to whoever runs it. Every payload is
// a plain value, so events cross threads by copy.
struct WorkerEvent {
    struct Status {
        QString title;
        QString detail;
        // Counts the changed files of the whole pass, not those left: with 3 changed and 2 ready,
        // both upload lines say 3.
        qint64 pending = 0;
        bool failed = false; // the step before this line failed: the retry lines
    };
    struct ActivityLine {
        QString text;
        bool error = false;
    };
    struct Uploaded {
        QString path;
        Fingerprint fingerprint;
    };
    // Holds the entire map, sent after the initial download and after vanished files are dropped.
    struct BaselineChanged {
        Baseline baseline;
    };
    struct Downloaded {
        QString path;
        Fingerprint fingerprint;
    };
    // Follows Uploaded for the same path, but only if the server's date could be read.
    struct ServerDate {
        QString path;
        RemoteDate date = 0;
    };
    struct DownloadFinished {};

    using Value = std::variant<Status, ActivityLine, Uploaded, BaselineChanged, Downloaded, ServerDate, DownloadFinished>;
    Value value;

    static WorkerEvent status(QString title, QString detail, qint64 pending, bool failed = false)
    {
        return {Status{std::move(title), std::move(detail), pending, failed}};
    }
    static WorkerEvent activity(QString text, bool error) { return {ActivityLine{std::move(text), error}}; }
    static WorkerEvent uploaded(QString path, Fingerprint fingerprint)
    {
        return {Uploaded{std::move(path), fingerprint}};
    }
    static WorkerEvent baseline(Baseline baseline) { return {BaselineChanged{std::move(baseline)}}; }
    static WorkerEvent downloaded(QString path, Fingerprint fingerprint)
    {
        return {Downloaded{std::move(path), fingerprint}};
    }
    static WorkerEvent remoteDate(QString path, RemoteDate date) { return {ServerDate{std::move(path), date}}; }
    static WorkerEvent downloadFinished() { return {DownloadFinished{}}; }

    template <typename T>
    const T *as() const
    {
        // Null when the event holds another payload; otherwise the pointer lives no longer than
        // the event.
        return std::get_if<T>(&value);
    }
};

} // namespace corvane
