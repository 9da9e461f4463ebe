#pragma once
// The clipboard watch: every 500 ms while it runs, it looks at the
// clipboard's text and, once it holds more than 128 characters (a copied
// result page, not a stray word), stops and says so.

#include <QObject>
#include <QTimer>

class QClipboard;

namespace eph {

class ClipboardWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 500;
    static constexpr qsizetype kMinimumLength = 129;

    ClipboardWatch(QClipboard* clipboard, QObject* parent = nullptr);
    void Start()
    {
        m_timer.start();
        emit ActiveChanged(true);
    }
    void Stop()
    {
        if (!m_timer.isActive()) return;
        m_timer.stop();
        emit ActiveChanged(false);
    }
    bool IsActive() const { return m_timer.isActive(); }

    // One tick: what the timer runs.
    void Tick();
    // A text the watch never takes: the document this program put on the
    // clipboard for Mesurane is no table to read.
    void Ignore(QString text) { m_ignored = std::move(text); }

signals:
    void Filled();
    // The watch started or stopped, for the window to show it.
    void ActiveChanged(bool active);

private:
    QClipboard* m_clipboard;
    QTimer m_timer;
    QString m_ignored;
};

}  // namespace eph
