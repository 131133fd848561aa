#pragma once

#include "engine/MainThread.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace corvane {

// Wraps fn into a callable that a background task may call from any thread:
// each call queues fn with the call's arguments for the main thread, where it
// runs only while context still exists. A result that arrives after the
// object that asked for it (a window, a session) has gone is dropped, never
// delivered to freed memory.
//
// Call on the main thread (the guard is taken there).
template <class Fn>
auto handBackTo(QObject *context, Fn fn)
{
    return [guard = QPointer<QObject>(context), fn = std::move(fn)](auto... arguments) {
        MainThread::post([guard, fn, ... values = std::move(arguments)]() mutable {
            if (guard)
                fn(std::move(values)...);
        });
    };
}

} // namespace corvane
