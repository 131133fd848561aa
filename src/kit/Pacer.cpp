/*
 * Spaces out refreshes with one single-shot timer: while it runs, request() only sets m_pending,
 * which intervalOver() settles later.
 */
#include "kit/Pacer.h"

namespace corvane::kit {

Pacer::Pacer(std::chrono::milliseconds interval, std::function<void()> refresh, QObject *parent)
    : QObject(parent), m_refresh(std::move(refresh))
{
    m_interval.setSingleShot(true);
    m_interval.setInterval(interval);
    connect(&m_interval, &QTimer::timeout, this, &Pacer::intervalOver);
}

void Pacer::request()
{
    if (m_interval.isActive()) {
        m_pending = true;
        return;
    }
    // Started before the refresh, so a request made from inside m_refresh is noted rather than run
    // recursively.
    m_interval.start();
    m_refresh();
}

void Pacer::intervalOver()
{
    if (!m_pending)
        return;
    m_pending = false;
    m_interval.start();
    m_refresh();
}

} // namespace corvane::kit
