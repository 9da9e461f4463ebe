/*
 * Serves the line protocol to several clients at once from the event loop, without blocking on any
 * of them once it listens. Listen claims the socket path and starts the watchdog, Accept filters
 * new connections, and Serve gives each accepted one its own buffer, topic and idle timer, then
 * hands its requests to the handlers. A connection must have had a CONNECT accepted before its
 * other verbs can succeed.
 */
#include "transfer/link/local_server.h"

#include "transfer/link/local_channel.h"
#include "transfer/link/platform.h"

#include <QDir>
#include <QLocalSocket>
#include <QTimer>

namespace eph {

LocalServer::LocalServer(Handlers handlers, QObject* parent) : QObject(parent), m_handlers(std::move(handlers))
{
    connect(&m_server, &QLocalServer::newConnection, this, &LocalServer::Accept);
    m_watchdog.setInterval(kRelistenIntervalMs);
    connect(&m_watchdog, &QTimer::timeout, this, &LocalServer::KeepListening);
}

void LocalServer::KeepListening()
{
    // The path is empty until Listen has succeeded, so a name that was refused is never retried
    // here.
    if (m_server.isListening() || m_path.isEmpty()) return;
    // Nobody else may have taken the name meanwhile: a socket that answers
    // belongs to another server, and is left alone.
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(100)) return;
    QLocalServer::removeServer(m_path);
    // A failure here needs no handling: the watchdog tries again at its next tick.
    m_server.listen(m_path);
}

bool LocalServer::Listen(const QString& channelFolder, const QString& service, QString& error)
{
    // Checked before the path is built, because removeServer below deletes the file that path
    // names.
    if (!IsServiceName(service)) {
        error = QStringLiteral("Nom de service incorrect : %1").arg(service);
        return false;
    }
    const QString path = QDir(channelFolder).filePath(service);
    // A socket file left by a program that quit answers no one: replace it.
    // One that answers belongs to a running instance: leave it alone.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(200)) {
        error = QStringLiteral("Le service %1 est déjà servi par un autre programme.").arg(service);
        return false;
    }
    QLocalServer::removeServer(path);
    // Takes effect only when set before listen: the socket is then created with access for this
    // user alone.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path)) {
        error = m_server.errorString();
        return false;
    }
    m_path = path;
    m_watchdog.start();
    return true;
}

void LocalServer::Accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // With 16 connections open, the next is refused here and never counted, since only Serve
        // raises the count.
        if (m_connections >= kMaxConnections || !PeerIsOwnUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Serve(socket);
    }
}

void LocalServer::Serve(QLocalSocket* socket)
{
    ++m_connections;
    // Counted down on destruction, not on disconnect, so a socket is counted once whichever way it
    // closes.
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A connection that says nothing for a while is closed; each line
    // received gives it time again.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(idleTimeoutMs);
    connect(idle, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    idle->start();
    // Shared pointers, because this state must outlive Serve and last from one readyRead to the
    // next.
    auto topic = std::make_shared<std::optional<QString>>();
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, topic, buffer, idle] {
        idle->start();
        buffer->append(socket->readAll());
        // One read may bring several lines or part of one: "ADVISE a\nREQ" answers the first and
        // keeps "REQ" for the next read.
        for (qsizetype end = buffer->indexOf('\n'); end >= 0; end = buffer->indexOf('\n')) {
            const QByteArray line = buffer->left(end);
            buffer->remove(0, end + 1);
            if (line.size() > kMaxLineBytes) {
                socket->write("NO ligne trop longue\n");
                socket->disconnectFromServer();
                return;
            }
            if (onLine) onLine(line);
            // The line has been recorded by now, but a silent peer neither answers nor calls a
            // handler.
            if (silent) continue;
            // Only the first blank separates, so "CONNECT My title" gives the topic "My title"; a
            // verb alone gets an empty argument.
            const qsizetype blank = line.indexOf(' ');
            const QByteArray verb = blank < 0 ? line : line.left(blank);
            const QString argument = blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1));
            std::optional<QByteArray> answer;
            if (verb == "CONNECT") {
                const bool accepted = m_handlers.connect && m_handlers.connect(argument);
                *topic = accepted ? std::optional<QString>(argument) : std::nullopt;
                answer = accepted ? "OK" : "NO";
            } else if (verb == "ADVISE") {
                answer = *topic && m_handlers.advise && m_handlers.advise(**topic, argument) ? "OK" : "NO";
            } else if (verb == "REQUEST") {
                const std::optional<QString> value =
                    *topic && m_handlers.request ? m_handlers.request(**topic, argument) : std::nullopt;
                // An empty value still gives "OK ", which the client accepts; only a missing value
                // refuses.
                answer = value ? "OK " + value->toUtf8() : QByteArray("NO");
            } else if (verb == "EXECUTE") {
                answer = *topic && m_handlers.execute && m_handlers.execute(**topic, argument) ? "OK" : "NO";
            }
            // Unset only for an unknown verb. A known verb that is refused gets "NO" and keeps its
            // connection.
            if (!answer) {
                socket->write("NO verbe inconnu\n");
                socket->disconnectFromServer();
                return;
            }
            if (answerDelayMs > 0) {
                // The socket is the timer's context, so a pending answer is dropped if the socket
                // is deleted first.
                QTimer::singleShot(answerDelayMs, socket, [socket, line = *answer + '\n'] { socket->write(line); });
                continue;
            }
            socket->write(*answer + '\n');
            // A client that asks and never reads its answers would make
            // them pile up here without end.
            if (socket->bytesToWrite() > kMaxUnreadBytes) {
                // Aborts because disconnectFromServer would wait for the unread answers to be
                // written.
                socket->abort();
                socket->deleteLater();
                return;
            }
        }
        // What remains has no LF yet; checking it here stops an endless line from growing the
        // buffer.
        if (buffer->size() > kMaxLineBytes) {
            socket->write("NO ligne trop longue\n");
            socket->disconnectFromServer();
        }
    });
}

}  // namespace eph
