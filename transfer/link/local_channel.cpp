/*
 * Speaks the client side of the line protocol over one QLocalSocket and makes it look synchronous.
 * Connect opens the socket and then sends its topic as the first request; every request goes
 * through Accepted to Ask, which writes a line and waits in m_wait until the socket's signals wake
 * it. The signals only fill m_buffer and wake the waiter, and Ask judges the result. One request
 * is outstanding at a time.
 */
#include "transfer/link/local_channel.h"

#include <QDir>

namespace eph {

bool IsServiceName(const QString& service)
{
    // Keeps filePath(service) inside the channel folder: "../x" fails on both tests, "a/b" on the
    // slash.
    return !service.isEmpty() && !service.contains(u'/') && !service.startsWith(u'.');
}

LocalChannel::LocalChannel(QString channelFolder, int answerTimeoutMs)
    : m_folder(std::move(channelFolder)), m_timeoutMs(answerTimeoutMs)
{
    auto wake = [this] { m_wait.Wake(); };
    QObject::connect(&m_socket, &QLocalSocket::connected, wake);
    QObject::connect(&m_socket, &QLocalSocket::disconnected, wake);
    QObject::connect(&m_socket, &QLocalSocket::errorOccurred, wake);
    QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] {
        m_buffer.append(m_socket.readAll());
        m_wait.Wake();
    });
}

// Closes while m_wait and m_buffer still exist: the socket's signals use them, and members
// declared after m_socket are destroyed before it.
LocalChannel::~LocalChannel() { Disconnect(); }

int LocalChannel::Timeout() const { return WithinDeadline(m_timeoutMs, m_deadline); }

bool LocalChannel::Connect(const QString& service, const QString& topic)
{
    Disconnect();
    if (!IsServiceName(service) || m_deadline.hasExpired()) return false;
    m_socket.connectToServer(QDir(m_folder).filePath(service));
    const bool connected =
        m_wait.Until([this] { return m_socket.state() != QLocalSocket::ConnectingState; }, Timeout()) &&
        m_socket.state() == QLocalSocket::ConnectedState;
    if (connected && Accepted("CONNECT", topic)) return true;
    Disconnect();
    return false;
}

bool LocalChannel::Advise(const QString& item) { return Accepted("ADVISE", item); }
bool LocalChannel::Request(const QString& item) { return Accepted("REQUEST", item); }
bool LocalChannel::Execute(const QString& command) { return Accepted("EXECUTE", command); }

void LocalChannel::Disconnect()
{
    m_socket.abort();
    m_buffer.clear();
}

bool LocalChannel::Accepted(const QByteArray& verb, const QString& argument)
{
    const std::optional<QByteArray> answer = Ask(verb, argument);
    // The blank matters: "OK 12" passes, "OKAY" does not.
    return answer && (*answer == "OK" || answer->startsWith("OK "));
}

std::optional<QByteArray> LocalChannel::Ask(const QByteArray& verb, const QString& argument)
{
    if (m_socket.state() != QLocalSocket::ConnectedState || m_deadline.hasExpired()) return std::nullopt;
    // A line break inside the argument would cut the request in two.
    QString flat = argument;
    flat.replace(u'\n', u' ').replace(u'\r', u' ');
    const QByteArray line = verb + ' ' + flat.toUtf8() + '\n';
    // The size counts the LF, so the longest request carries 65535 bytes before it.
    if (line.size() > kMaxLineBytes) return std::nullopt;
    m_buffer.clear();
    m_socket.write(line);
    m_socket.flush();
    const bool answered = m_wait.Until(
        [this] {
            return m_buffer.contains('\n') || m_buffer.size() > kMaxLineBytes ||
                   m_socket.state() != QLocalSocket::ConnectedState;
        },
        Timeout());
    const qsizetype end = m_buffer.indexOf('\n');
    if (!answered || end < 0) {
        // Closing also keeps a late answer from being taken for the next request's.
        Disconnect();  // a peer that does not answer is not asked again
        return std::nullopt;
    }
    QByteArray answer = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return answer;
}

}  // namespace eph
