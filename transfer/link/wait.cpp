/*
 * Pauses a send in a local event loop, so that events are still handled. EventWait::Until tests
 * its condition again each time the loop quits, and gives up when the time is spent or the send is
 * cancelled. SendCancellation reaches the running wait through g_innermost.
 */
#include "transfer/link/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace eph {

namespace {
bool g_active = false;
bool g_cancelled = false;
QEventLoop* g_innermost = nullptr;
}  // namespace

void SendCancellation::Begin()
{
    g_active = true;
    g_cancelled = false;
}

void SendCancellation::End()
{
    g_active = false;
    g_cancelled = false;
}

bool SendCancellation::Active() { return g_active; }

void SendCancellation::Cancel()
{
    if (!g_active) return;
    g_cancelled = true;
    if (g_innermost) g_innermost->quit();
}

bool SendCancellation::Cancelled() { return g_cancelled; }

int WithinDeadline(int ms, const QDeadlineTimer& deadline)
{
    if (deadline.isForever()) return ms;
    // With 120 ms left, a step of 500 becomes 120; a passed deadline gives 0.
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, ms));
}

void WaitRunningEvents(int ms)
{
    EventWait wait;
    wait.Until([] { return false; }, ms);
}

bool EventWait::Until(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0 || SendCancellation::Cancelled()) return false;
        QEventLoop loop;
        m_loop = &loop;
        // An event handled in this loop may start another wait, so the outer loop is remembered
        // and put back afterwards.
        QEventLoop* outer = g_innermost;
        g_innermost = &loop;
        QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
        loop.exec(SendCancellation::Active() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        g_innermost = outer;
        m_loop = nullptr;
    }
    return true;
}

void EventWait::Wake()
{
    if (m_loop) m_loop->quit();
}

}  // namespace eph
