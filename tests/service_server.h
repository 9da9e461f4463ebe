#pragma once
// A web service on this computer's loopback for the tests: it answers each
// path with a recorded answer, an error, a slow answer, a cut one or a
// redirect, and keeps the requests it received. No test reaches the
// internet: the program is pointed here by EPH_MIRIADE_URL,
// EPH_HORIZONS_URL and EPH_QUAERO_URL.

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace eph::test {

// A real answer of a service, kept in tests/data/services.
inline QByteArray ServiceFixture(const char* name)
{
    QFile f(QStringLiteral(EPH_SOURCE_DIR "/tests/data/services/") + QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ServedAnswer {
    ServedAnswer(int s = 200, QByteArray b = {}) : status(s), body(std::move(b)) {}
    int status;
    QByteArray body;
    QByteArray contentType = "text/plain";
    QByteArray location;  // a redirect's target
    int delayMs = 0;      // before the first byte
    int dripMs = 0;       // between chunks of `dripBytes`
    int dripBytes = 0;
    qint64 declaredLength = -1;  // a Content-Length other than the body's (a cut answer)
    qint64 repeat = 1;           // the body this many times (a huge answer)
};

class ServiceServer : public QObject {
public:
    ServiceServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                Serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return m_server.serverPort(); }
    QUrl Url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path)); }
    // The answer to a path (without its query).
    void Answer(const QString& path, ServedAnswer answer) { m_answers[path] = std::move(answer); }
    // The requests received, in order, with their queries.
    QList<QUrl> requests;

private:
    void Serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            if (first.size() < 2) return socket->disconnectFromHost();
            const QUrl url = Url(QString::fromLatin1(first[1]));
            requests.append(url);
            ServedAnswer answer = m_answers.value(url.path(), ServedAnswer{404, "not found"});
            QTimer::singleShot(answer.delayMs, socket, [socket, answer] { Send(socket, answer); });
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    // The body is written a piece at a time from the event loop, as the
    // client reads it: the client runs in the same thread.
    static void Send(QTcpSocket* socket, const ServedAnswer& a)
    {
        const qint64 length = a.declaredLength >= 0 ? a.declaredLength : a.body.size() * a.repeat;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.contentType +
                          "\r\nConnection: close\r\n";
        if (a.declaredLength != kNoLength) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        if (!a.location.isEmpty()) head += "Location: " + a.location + "\r\n";
        socket->write(head + "\r\n");
        auto left = std::make_shared<qint64>(a.repeat);
        auto piece = std::make_shared<QByteArray>(a.body);
        auto timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, left, piece, a, timer] {
            if (socket->state() != QAbstractSocket::ConnectedState) return timer->stop();
            if (socket->bytesToWrite() > (1 << 20)) return;
            if (a.dripBytes > 0) {
                socket->write(piece->left(a.dripBytes));
                piece->remove(0, a.dripBytes);
                if (!piece->isEmpty()) return;
            } else {
                socket->write(*piece);
            }
            if (--*left > 0) {
                *piece = a.body;
                return;
            }
            timer->stop();
            socket->disconnectFromHost();
        });
        timer->start(a.dripMs);
    }

public:
    static constexpr qint64 kNoLength = -2;

private:
    QTcpServer m_server;
    QMap<QString, ServedAnswer> m_answers;
};

}  // namespace eph::test
