#pragma once
// The command channel over a local socket: each service listens on
// <channel folder>/<service>. Requests and answers are UTF-8 lines ending
// in LF:
//   CONNECT <topic>   ADVISE <item>   REQUEST <item>   EXECUTE <command>
// each answered "OK", "OK <value>" (a request) or "NO" (maybe followed by a
// reason). The client ends the conversation by closing the socket. Every
// answer is awaited at most 1000 ms, so a peer that hangs never hangs the
// program.

#include "transfer/link/channel.h"
#include "transfer/link/wait.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalSocket>

#include <optional>

namespace eph {

inline constexpr int kAnswerTimeoutMs = 1000;
// The longest line either side accepts.
inline constexpr qsizetype kMaxLineBytes = 64 * 1024;

// A service name is a file name in the channel folder, nothing more: no
// "/", not starting with ".", not empty.
bool IsServiceName(const QString& service);

class LocalChannel : public Channel {
public:
    explicit LocalChannel(QString channelFolder, int answerTimeoutMs = kAnswerTimeoutMs);
    ~LocalChannel() override;

    bool Connect(const QString& service, const QString& topic) override;
    bool Advise(const QString& item) override;
    bool Request(const QString& item) override;
    bool Execute(const QString& command) override;
    void Disconnect() override;
    // No wait goes past the send's deadline, however slow the peer.
    void SetDeadline(QDeadlineTimer deadline) override { m_deadline = deadline; }

private:
    int Timeout() const;
    // Sends one request line and waits for its answer line; nothing when
    // the peer closed, did not answer in time, or answered too long a line.
    std::optional<QByteArray> Ask(const QByteArray& verb, const QString& argument);
    bool Accepted(const QByteArray& verb, const QString& argument);

    QString m_folder;
    int m_timeoutMs;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    QLocalSocket m_socket;
    QByteArray m_buffer;
    EventWait m_wait;
};

}  // namespace eph
