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
    if (data->text().size() < kMinimumLength) return;
    Stop();
    emit Filled();
}

}  // namespace eph
