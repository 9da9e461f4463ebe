#pragma once
// One question to a web service, asked as a careful desktop tool asks it:
// HTTPS only (a test address on 127.0.0.1 aside), the certificate always
// checked, the system's proxy settings, a time-out, a cap on the answer's
// size, redirects followed only on the same host. Every failure ends in a
// French message that says what happened and what to do.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QNetworkReply>

class QNetworkAccessManager;

namespace eph {

struct FetchLimits {
    // No byte for this long ends the question, and so does the whole
    // question lasting longer than `totalMs`.
    int silenceMs = 30000;
    int totalMs = 180000;
    qint64 maxBytes = 32LL << 20;
};

struct FetchResult {
    enum class Outcome { Answer, Failed, Cancelled } outcome = Outcome::Failed;
    QByteArray body;
    QString error;       // when Failed: what happened, then what to do
    int httpStatus = 0;  // the service's status, when it answered one
};

class Fetch : public QObject {
    Q_OBJECT
public:
    explicit Fetch(QObject* parent = nullptr);
    ~Fetch() override;

    // `who` names the service in the messages ("Miriade", "JPL Horizons").
    void Start(const QUrl& url, const QString& who, const FetchLimits& limits = FetchLimits());
    void Cancel();
    bool Running() const { return m_reply != nullptr; }

    // The same, waiting for the answer (the converter).
    static FetchResult Ask(const QUrl& url, const QString& who, const FetchLimits& limits = FetchLimits());

signals:
    void Finished(const eph::FetchResult& result);
    void Received(qint64 bytes);

private:
    void Send(const QUrl& url);
    void OnFinished();
    void Fail(const QString& error, int httpStatus = 0);
    void End(FetchResult result);

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_silence, m_total;
    QString m_who;
    QUrl m_first;
    FetchLimits m_limits;
    QByteArray m_body;
    int m_redirects = 0;
    bool m_ended = true;
    QString m_abortReason;
};

}  // namespace eph

Q_DECLARE_METATYPE(eph::FetchResult)
