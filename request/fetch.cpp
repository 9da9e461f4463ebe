// One question to a web service, with its time-outs, its size cap and its
// French failures (request/fetch.h).

#include "request/fetch.h"

#include "request/ask.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace eph {

namespace {

QString Megabytes(qint64 bytes) { return QString::number(bytes / (1 << 20)); }

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

QString NetworkFailure(QNetworkReply::NetworkError code, const QString& who, const QString& host, const QString& detail)
{
    switch (code) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral(
                   "%1 est injoignable : le nom de son serveur (%2) ne se résout pas. Vérifier la connexion au "
                   "réseau, puis réessayer.")
            .arg(who, host);
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("%1 refuse la connexion (%2) : le service est peut-être arrêté ; réessayer plus tard.")
            .arg(who, host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral(
                   "la connexion avec %1 a été coupée avant la fin de la réponse : réessayer, ou demander moins de "
                   "dates.")
            .arg(who);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral(
                   "la connexion sûre avec %1 a échoué, le certificat du serveur est refusé (%2). Vérifier la date et "
                   "l'heure de l'ordinateur ; sur un réseau qui inspecte les connexions, son certificat doit être "
                   "reconnu par le système.")
            .arg(who, detail);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral(
                   "le proxy du réseau n'a pas transmis la demande à %1 (%2) : vérifier les réglages du proxy du "
                   "système, ou demander à l'administrateur du réseau.")
            .arg(who, detail);
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral(
                   "le proxy du réseau demande un identifiant pour joindre %1 : le donner dans les réglages du "
                   "système, ou demander à l'administrateur du réseau.")
            .arg(who);
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("%1 renvoie vers une autre adresse : la demande est abandonnée.").arg(who);
    default:
        return QStringLiteral("pas de réponse de %1 (%2) : vérifier la connexion au réseau, puis réessayer.")
            .arg(who, detail);
    }
}

// A tunnel through a proxy that fails (HTTPS through an HTTP proxy) comes
// as an unknown error whose text names the proxy.
QNetworkReply::NetworkError ProxyOrNot(QNetworkReply::NetworkError code, const QString& text)
{
    if (code == QNetworkReply::UnknownNetworkError && text.contains(u"proxy", Qt::CaseInsensitive))
        return QNetworkReply::UnknownProxyError;
    return code;
}

QString HttpFailure(int status, const QString& who, const QString& reason)
{
    const QString code = QStringLiteral("HTTP %1%2").arg(status).arg(reason.isEmpty() ? QString() : u' ' + reason);
    if (status == 503 || status == 429)
        return QStringLiteral("%1 est occupé (%2) : réessayer dans quelques minutes.").arg(who, code);
    if (status >= 500) return QStringLiteral("%1 a une erreur (%2) : réessayer plus tard.").arg(who, code);
    return QStringLiteral("%1 refuse la demande (%2) : vérifier le corps, les dates et le pas demandés.")
        .arg(who, code);
}

}  // namespace

Fetch::Fetch(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // Schools sit behind proxies: the system's settings (or the
    // http_proxy/https_proxy variables) say which. Taken once for the
    // program.
    static const bool systemProxies = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    (void)systemProxies;
    m_silence.setSingleShot(true);
    m_total.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        m_abortReason = QStringLiteral(
                            "%1 ne répond plus depuis %2 s : le service est lent ou le réseau coupé ; réessayer plus "
                            "tard, ou demander moins de dates.")
                            .arg(m_who)
                            .arg(m_limits.silenceMs / 1000.0);
        if (m_reply) m_reply->abort();
    });
    connect(&m_total, &QTimer::timeout, this, [this] {
        m_abortReason =
            QStringLiteral("la réponse de %1 dure plus de %2 s : réessayer plus tard, ou demander moins de dates.")
                .arg(m_who)
                .arg(m_limits.totalMs / 1000.0);
        if (m_reply) m_reply->abort();
    });
}

Fetch::~Fetch()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void Fetch::Start(const QUrl& url, const QString& who, const FetchLimits& limits)
{
    Cancel();
    m_who = who;
    m_first = url;
    m_limits = limits;
    m_redirects = 0;
    m_ended = false;
    if (!IsAllowedAddress(url)) {
        Fail(QStringLiteral("l'adresse de %1 n'est pas en https (%2) : la demande n'est pas envoyée.")
                 .arg(who, url.toDisplayString(QUrl::RemoveQuery)));
        return;
    }
    m_total.start(limits.totalMs);
    Send(url);
}

void Fetch::Send(const QUrl& url)
{
    m_body.clear();
    m_abortReason.clear();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Ephemerides/0.1"));
    m_reply = m_manager->get(request);
    m_silence.start(m_limits.silenceMs);
    // Past the cap, by its announced length or as it comes.
    auto tooLarge = [this] {
        m_abortReason = QStringLiteral("la réponse de %1 dépasse %2 Mo : demander moins de dates.")
                            .arg(m_who, Megabytes(m_limits.maxBytes));
        m_body.clear();
        m_reply->abort();
    };
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this, tooLarge] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_limits.maxBytes) tooLarge();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, [this, tooLarge] {
        m_silence.start(m_limits.silenceMs);
        m_body += m_reply->readAll();
        if (m_body.size() > m_limits.maxBytes) return tooLarge();
        emit Received(m_body.size());
    });
    connect(m_reply, &QNetworkReply::finished, this, &Fetch::OnFinished);
}

void Fetch::OnFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply) return;
    reply->deleteLater();
    m_silence.stop();
    if (m_ended) return;
    if (!m_abortReason.isEmpty()) return Fail(m_abortReason);
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        FetchResult r;
        r.outcome = FetchResult::Outcome::Cancelled;
        r.error = QStringLiteral("demande annulée");
        return End(r);
    }
    m_body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        const QUrl target = reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
        if (!target.isValid() || !SameOrigin(target, m_first))
            return Fail(QStringLiteral("%1 renvoie vers une autre adresse (%2) : la demande est abandonnée. « Copier "
                                       "l'adresse » permet de l'ouvrir dans un navigateur.")
                            .arg(m_who, target.host().isEmpty() ? target.toString() : target.host()));
        if (++m_redirects > 5)
            return Fail(QStringLiteral("%1 renvoie trop de fois vers une autre adresse : la demande "
                                       "est abandonnée.")
                            .arg(m_who));
        return Send(target);
    }
    if (status >= 400)
        return Fail(HttpFailure(status, m_who, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()),
                    status);
    if (reply->error() != QNetworkReply::NoError)
        return Fail(NetworkFailure(ProxyOrNot(reply->error(), reply->errorString()), m_who, m_first.host(),
                                   reply->errorString()));
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && m_body.size() < length.toLongLong())
        return Fail(QStringLiteral("la réponse de %1 est incomplète (%2 octets reçus sur %3) : réessayer.")
                        .arg(m_who)
                        .arg(m_body.size())
                        .arg(length.toLongLong()));
    FetchResult r;
    r.outcome = FetchResult::Outcome::Answer;
    r.httpStatus = status;
    r.body = std::move(m_body);
    m_body.clear();
    End(r);
}

void Fetch::Cancel()
{
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    reply->abort();  // its finished signal ends the question as cancelled
}

void Fetch::Fail(const QString& error, int httpStatus)
{
    FetchResult r;
    r.outcome = FetchResult::Outcome::Failed;
    r.error = error;
    r.httpStatus = httpStatus;
    End(r);
}

void Fetch::End(FetchResult result)
{
    m_total.stop();
    m_silence.stop();
    m_ended = true;
    emit Finished(result);
}

FetchResult Fetch::Ask(const QUrl& url, const QString& who, const FetchLimits& limits)
{
    Fetch fetch;
    FetchResult result;
    QEventLoop loop;
    QObject::connect(&fetch, &Fetch::Finished, &loop, [&](const FetchResult& r) {
        result = r;
        loop.quit();
    });
    fetch.Start(url, who, limits);
    if (!fetch.m_ended) loop.exec();
    return result;
}

}  // namespace eph
