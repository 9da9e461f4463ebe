#pragma once
// A web service on this computer's loopback for the tests: it answers each
// path with a recorded answer, an error, a slow answer, a cut one or a
// redirect, and keeps the requests it received. No test reaches the
// internet: the program is pointed here by EPH_MIRIADE_URL,
// EPH_HORIZONS_URL and EPH_QUAERO_URL.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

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

inline double JulianDay(const QDateTime& t) { return double(t.toMSecsSinceEpoch()) / 86400000.0 + 2440587.5; }

// A real Miriade VOTable (miriade-votable-rectangular.xml) rewritten to
// answer the request: the body it names, one row per date asked, each
// dated by its Julian day.
inline ServedAnswer MiriadeStandIn(const QUrl& request)
{
    const QUrlQuery q(request);
    QString name = q.queryItemValue(QStringLiteral("-name"), QUrl::FullyDecoded);
    name = name.section(u':', 1);
    // the dates asked, as the request writes them (in its scale, whatever the local zone)
    const QDateTime local = QDateTime::fromString(q.queryItemValue(QStringLiteral("-ep")), Qt::ISODate);
    const QDateTime first(local.date(), local.time(), QTimeZone::utc());
    const QString step = q.queryItemValue(QStringLiteral("-step"));
    const qint64 unit = step.endsWith(u'd') ? 86400 : step.endsWith(u'h') ? 3600 : step.endsWith(u'm') ? 60 : 1;
    const qint64 seconds = step.chopped(1).toLongLong() * unit;
    const int count = q.queryItemValue(QStringLiteral("-nbd")).toInt();
    QByteArray body = ServiceFixture("miriade-votable-rectangular.xml");
    body.replace("value=\"Don Quixote\"", "value=\"" + name.toUtf8() + '"');
    body.replace("value=\"3552\"", "value=\"\"");
    body.replace("nrows=\"1\"", "nrows=\"" + QByteArray::number(count) + '"');
    const qsizetype from = body.indexOf("          <vot:TR>"), to = body.indexOf("</vot:TR>\n") + 10;
    const QByteArray row = body.mid(from, to - from);
    QByteArray rows;
    for (int k = 0; k < count; ++k) {
        QByteArray r = row;
        r.replace("2.461025113368e6", QByteArray::number(JulianDay(first.addSecs(k * seconds)), 'f', 8));
        rows += r;
    }
    body.replace(from, to - from, rows);
    ServedAnswer a{200, body};
    a.contentType = "text/xml";
    return a;
}

// A real Horizons observer table (horizons-observer.txt) rewritten to answer
// the request: its body, and a row for each date asked.
inline ServedAnswer HorizonsStandIn(const QUrl& request)
{
    const QUrlQuery q(request);
    auto value = [&](const char* key) {
        QString v = q.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
        return v.size() >= 2 ? v.sliced(1, v.size() - 2) : v;  // without their quotes
    };
    const QString command = value("COMMAND");
    const QDateTime start = QDateTime::fromString(value("START_TIME"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDateTime stop = QDateTime::fromString(value("STOP_TIME"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString step = value("STEP_SIZE");
    const qint64 unit = step.endsWith(u'd') ? 86400 : step.endsWith(u'h') ? 3600 : step.endsWith(u'm') ? 60 : 0;
    const qint64 seconds = unit > 0 ? step.section(u' ', 0, 0).toLongLong() * unit
                                    : start.secsTo(stop) / std::max(1LL, step.toLongLong());
    const int count = static_cast<int>(start.secsTo(stop) / std::max<qint64>(1, seconds)) + 1;
    QByteArray body = ServiceFixture("horizons-observer.txt");
    const qsizetype targetAt = body.indexOf("Target body name:");
    const qsizetype targetEnd = body.indexOf('\n', targetAt);
    body.replace(targetAt, targetEnd - targetAt, "Target body name: " + QString(command).remove(u'"').toUtf8());
    const qsizetype soe = body.indexOf("$$SOE\n") + 6, eoe = body.indexOf("$$EOE");
    const QByteArray template_ = body.mid(soe, body.indexOf('\n', soe) + 1 - soe);
    QByteArray rows;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int k = 0; k < count; ++k) {
        const QDateTime t = QDateTime(start.date(), start.time(), QTimeZone::utc()).addSecs(k * seconds);
        const QByteArray date = QStringLiteral(" %1-%2-%3 %4")
                                    .arg(t.date().year())
                                    .arg(QString::fromLatin1(months[t.date().month() - 1]))
                                    .arg(t.date().day(), 2, 10, QChar(u'0'))
                                    .arg(t.time().toString(QStringLiteral("HH:mm")))
                                    .toLatin1();
        QByteArray r = template_;
        r.replace(" 2022-Jun-10 00:00", date);
        r.replace("2459740.500000000", QByteArray::number(JulianDay(t), 'f', 9));
        rows += r;
    }
    body.replace(soe, eoe - soe, rows);
    return ServedAnswer{200, body};
}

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
    void Answer(const QString& path, ServedAnswer answer)
    {
        m_made.remove(path);
        m_answers[path] = std::move(answer);
    }
    // The answer to a path made from each request (a stand-in that answers
    // what is asked).
    void AnswerFrom(const QString& path, std::function<ServedAnswer(const QUrl&)> make)
    {
        m_answers.remove(path);
        m_made[path] = std::move(make);
    }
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
            ServedAnswer answer = m_made.contains(url.path()) ? m_made[url.path()](url)
                                                               : m_answers.value(url.path(), ServedAnswer{404, "not found"});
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
    QMap<QString, std::function<ServedAnswer(const QUrl&)>> m_made;
};

}  // namespace eph::test
