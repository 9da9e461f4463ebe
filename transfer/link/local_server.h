#pragma once
// A service on the local channel (the protocol is in local_channel.h). The
// program serves its own topic with it; the test peer plays Mesurane with
// it. Only a peer of this user is served; any other connection is closed at
// once. A line over 64 KiB or an unknown verb is answered "NO" and the
// connection closed.

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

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

    LocalServer(Handlers handlers, QObject* parent = nullptr);
    // Listens on <channel folder>/<service>, replacing a socket file that no
    // server listens on any more. False, with the reason, when it cannot.
    bool Listen(const QString& channelFolder, const QString& service, QString& error);
    QString SocketPath() const { return m_server.fullServerName(); }

    // Every line received, for the test peer's record.
    std::function<void(const QByteArray& line)> onLine;
    // A peer that never answers (the test peer's --silent).
    bool silent = false;

private:
    void Accept();
    void Serve(QLocalSocket* socket);

    Handlers m_handlers;
    QLocalServer m_server;
};

}  // namespace eph
