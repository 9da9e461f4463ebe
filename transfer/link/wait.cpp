#include "transfer/link/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace eph {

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
        if (left <= 0) return false;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_loop = nullptr;
    }
    return true;
}

void EventWait::Wake()
{
    if (m_loop) m_loop->quit();
}

}  // namespace eph
