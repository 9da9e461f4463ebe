#pragma once
// A service on the local channel (the protocol is in local_channel.h). The
// program serves its own topic with it; the test peer plays Mesurane with
// it. Only a peer of this user is served; any other connection is closed at
// once. A line over 64 KiB or an unknown verb is answered "NO" and the
// connection closed.
//
// The service outlives its clients: at most kMaxConnections at a time (the
// others are closed at once, the service listening on), a connection idle
// for idleTimeoutMs closed, a client that leaves more than
// kMaxUnreadBytes of answers unread closed, and listening taken up again
// whenever it stopped (the system refuses to accept when the process has
// no file left, and then the socket is closed).

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QLocalSocket;

namespace eph {

class LocalServer : public QObject {
    Q_OBJECT
public:
    // How the service answers each verb; the defaults refuse everything
    // but what a handler accepts.
    struct Handlers {
        std::function<bool(const QString& topic)> connect;
        std::function<bool(const QString& topic, const QString& item)> advise;
        // The value, or nothing to refuse.
        std::function<std::optional<QString>(const QString& topic, const QString& item)> request;
        std::function<bool(const QString& topic, const QString& command)> execute;
    };

    static constexpr int kMaxConnections = 16;
    static constexpr qint64 kMaxUnreadBytes = 256 * 1024;
    static constexpr int kRelistenIntervalMs = 1000;

    LocalServer(Handlers handlers, QObject* parent = nullptr);
    // Listens on <channel folder>/<service>, replacing a socket file that no
    // server listens on any more. False, with the reason, when it cannot.
    bool Listen(const QString& channelFolder, const QString& service, QString& error);
    QString SocketPath() const { return m_server.fullServerName(); }

    // Every line received, for the test peer's record.
    std::function<void(const QByteArray& line)> onLine;
    // A peer that never answers (the test peer's --silent).
    bool silent = false;
    // A slow peer: each answer written this long after its request (the
    // test peer's --slow).
    int answerDelayMs = 0;
    // How long a connection may stay silent before it is closed.
    int idleTimeoutMs = 5000;

    bool IsListening() const { return m_server.isListening(); }
    int ConnectionCount() const { return m_connections; }

private:
    void Accept();
    void Serve(QLocalSocket* socket);
    // Listens again on the same path when the socket was closed under it.
    void KeepListening();

    Handlers m_handlers;
    QLocalServer m_server;
    QString m_path;
    int m_connections = 0;
    QTimer m_watchdog;
};

}  // namespace eph
