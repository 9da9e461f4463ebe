#include "app/clipboard_watch.h"

#include <QClipboard>
#include <QMimeData>

namespace eph {

ClipboardWatch::ClipboardWatch(QClipboard* clipboard, QObject* parent) : QObject(parent), m_clipboard(clipboard)
{
    m_timer.setObjectName(QStringLiteral("Timer"));
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardWatch::Tick);
}

void ClipboardWatch::Tick()
{
    const QMimeData* data = m_clipboard->mimeData();
    if (!data || !data->hasText()) return;
    const QString text = data->text();
    if (text.size() < kMinimumLength) return;
    // Our own document, as put there or with its line ends rewritten by
    // the system's clipboard.
    if (!m_ignored.isEmpty() && (text == m_ignored || QString(text).remove(u'\r') == QString(m_ignored).remove(u'\r')))
        return;
    Stop();
    emit Filled();
}

}  // namespace eph
