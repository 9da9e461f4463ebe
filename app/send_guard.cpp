/*
 * Holds back the user's input across the application for as long as a guard lives, while painting,
 * timers and other events still run. Escape becomes a cancellation request. Begin comes before the
 * filter is installed and End after it is removed, so a key never reaches Cancel outside that
 * span.
 */
#include "app/send_guard.h"

#include "transfer/link/wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace eph {

SendInputGuard::SendInputGuard()
{
    SendCancellation::Begin();
    QCoreApplication::instance()->installEventFilter(this);
}

SendInputGuard::~SendInputGuard()
{
    QCoreApplication::instance()->removeEventFilter(this);
    SendCancellation::End();
}

bool SendInputGuard::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) SendCancellation::Cancel();
        // Escape is swallowed as well, so no dialog or widget reacts to it.
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The user closing a window; a tooltip closing itself goes on.
        return event->spontaneous();
    default:
        return false;
    }
}

}  // namespace eph
