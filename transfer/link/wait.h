#pragma once
// Waiting without freezing the window: the event loop runs (the window
// repaints, the clipboard is served to the program that reads it) but no
// click or key reaches the program meanwhile, so no second command can
// start in the middle of a transfer.

#include <QDeadlineTimer>

#include <functional>

class QEventLoop;

namespace eph {

// Waits `ms` milliseconds.
void WaitRunningEvents(int ms);

// A step of `ms` milliseconds cut to what is left before the deadline
// (0 once it has passed; `ms` when there is none).
int WithinDeadline(int ms, const QDeadlineTimer& deadline);

// A send the user may cancel (Échap). While one is open, the waits let the
// user's input through, for the window to filter it (it lets only Échap
// act), and every wait ends at once when it is cancelled.
class SendCancellation {
public:
    static void Begin();
    static void End();
    static bool Active();
    static void Cancel();
    static bool Cancelled();
};

// Runs the event loop until `done` holds or `ms` milliseconds have passed;
// Wake(), called from a signal handler, makes it look at `done` again.
class EventWait {
public:
    bool Until(const std::function<bool()>& done, int ms);
    void Wake();

private:
    QEventLoop* m_loop = nullptr;
};

}  // namespace eph
