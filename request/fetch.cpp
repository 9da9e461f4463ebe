// One question to a web service, with its time-outs, its size cap and its
// French failures (request/fetch.h).

#include "request/fetch.h"

#include "request/ask.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace eph {

namespace {

// Asks a web service one question by GET and reports a single outcome: the body, a French failure
// message or a cancellation. Start resets the state and launches Send, whose reply gathers bytes
// in m_body until OnFinished judges the status, follows a redirect through Send again, or ends.
// Time-outs and the size cap write m_abortReason and then abort the reply, so they too come out
// through OnFinished. Fail and End close the question, and the signal Finished may fire before
// Start has returned.
QString Megabytes(qint64 bytes) { return QString::number(bytes / (1 << 20)); }

// What Qt may hold of an answer before it is read.
constexpr qint64 kPieceBytes = 1 << 20;

// "de" before the service's name, as French writes it: "du service des
// noms", "de Miriade".
QString Of(const QString& who)
{
    // The article merges with "de": "le service des noms de l'IMCCE" loses its first three
    // characters and becomes "du service des noms de l'IMCCE".
    if (who.startsWith(u"le ")) return QStringLiteral("du ") + who.sliced(3);
    if (who.startsWith(u"les ")) return QStringLiteral("des ") + who.sliced(4);
    return QStringLiteral("de ") + who;
}

// The HTTP statuses a teacher meets, in French words.
QString StatusWords(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("demande jugée incorrecte");
    case 401:
    case 403:
        return QStringLiteral("accès refusé");
    case 404:
        return QStringLiteral("adresse inconnue du service");
    case 408:
        return QStringLiteral("demande trop lente");
    case 413:
    case 414:
        return QStringLiteral("demande trop longue");
    case 429:
        return QStringLiteral("trop de demandes à la fois");
    case 500:
        return QStringLiteral("erreur du service");
    case 502:
    case 504:
        return QStringLiteral("le service ne répond pas derrière sa passerelle");
    case 503:
        return QStringLiteral("service momentanément indisponible");
    default:
        // OnFinished asks for words only from 400 up, so this sorts the unlisted codes in two: 418
        // reads "demande refusée", 520 reads "erreur du service".
        return status >= 500 ? QStringLiteral("erreur du service") : QStringLiteral("demande refusée");
    }
}

// The first words of a refusal's body, when it says why (Horizons' 400
// carries its reason there): one line of plain text, control characters
// and markup left out.
QString BodyReason(const QByteArray& body)
{
    QString text;
    // {"error": "…"} or {"message": "…"}
    const QJsonDocument json = QJsonDocument::fromJson(body.left(1 << 16));
    // An object without a string under either key leaves the text empty, and the message then
    // quotes no reason. Anything that does not parse as an object is taken as plain text.
    if (json.isObject()) {
        // The loop does not stop at the first hit: when both keys hold strings, "message" replaces
        // "error".
        for (const char* key : {"error", "message"})
            if (const QJsonValue v = json.object().value(QLatin1String(key)); v.isString()) text = v.toString();
    } else {
        text = QString::fromUtf8(body.left(2000));
        if (text.trimmed().startsWith(u'<')) return QString();  // a web page: its tags say nothing
    }
    // Line breaks and runs of blanks become single spaces before the cut, so the 300 characters
    // kept are all on one line.
    return PlainText(text).simplified().left(300);
}

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

// Turns a failure without an HTTP refusal into a sentence and an advice, grouped by what the user
// can do: check the connection, the clock or the proxy, or just wait. arg() with two strings fills
// both places in one pass, so a "%1" inside the detail stays as text.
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
        return QStringLiteral("pas de réponse %1 (%2) : vérifier la connexion au réseau, puis réessayer.")
            .arg(Of(who), detail);
    }
}

// A tunnel through a proxy that fails (HTTPS through an HTTP proxy) comes
// as an unknown error whose text names the proxy.
QNetworkReply::NetworkError ProxyOrNot(QNetworkReply::NetworkError code, const QString& text)
{
    // Only the unknown error is looked into; a precise code passes unchanged, whatever its text
    // says.
    if (code == QNetworkReply::UnknownNetworkError && text.contains(u"proxy", Qt::CaseInsensitive))
        return QNetworkReply::UnknownProxyError;
    return code;
}

// `names`: the service asked is the name resolver, whose refusal says
// nothing of dates.
QString HttpFailure(int status, const QString& who, const QByteArray& body, bool names)
{
    // For a 404 this gives "HTTP 404, adresse inconnue du service", which the sentences below put
    // in brackets.
    const QString code = QStringLiteral("HTTP %1, %2").arg(status).arg(StatusWords(status));
    const QString reason = BodyReason(body);
    const QString said = reason.isEmpty() ? QString() : QStringLiteral(" ; le service dit : « %1 »").arg(reason);
    // These two come before the general test on 500, which would otherwise take the 503. Both pass
    // with time, so the advice is to wait and not to change the question.
    if (status == 503 || status == 429)
        return QStringLiteral("%1 est occupé (%2)%3 : réessayer dans quelques minutes.").arg(who, code, said);
    if (status >= 500) return QStringLiteral("%1 a une erreur (%2)%3 : réessayer plus tard.").arg(who, code, said);
    // From here on the status is a 4xx other than 429: the request itself was turned down, so the
    // advice is about what was typed.
    if (names)
        return QStringLiteral("%1 refuse la recherche (%2)%3 : vérifier le nom, ou réessayer plus tard.")
            .arg(who, code, said);
    return QStringLiteral("%1 refuse la demande (%2)%3 : vérifier le corps, les dates et le pas demandés.")
        .arg(who, code, said);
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
    // The reason is written before abort(), because the abort emits finished at once and
    // OnFinished reads the reason there. The text is built when the timer fires, from the question
    // then running; 30000 ms reads "30".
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
            QStringLiteral("la réponse %1 dure plus de %2 s : réessayer plus tard, ou demander moins de dates.")
                .arg(Of(m_who))
                .arg(m_limits.totalMs / 1000.0);
        if (m_reply) m_reply->abort();
    });
}

Fetch::~Fetch()
{
    // The reply is disconnected first: abort() emits finished, which would otherwise run
    // OnFinished and send a signal from an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void Fetch::Start(const QUrl& url, const QString& who, const FetchLimits& limits)
{
    // A question still running ends here as cancelled, and its listeners hear of it before the new
    // one overwrites the fields. This must stay ahead of the assignments, or the old ending would
    // carry the new question's state.
    Cancel();
    m_who = who;
    m_first = url;
    m_limits = limits;
    m_redirects = 0;
    m_ended = false;
    // A refused address ends the question inside Start, with no reply created and no timer
    // running. The message shows the address without its query.
    if (!IsAllowedAddress(url)) {
        Fail(QStringLiteral("l'adresse %1 n'est pas en https (%2) : la demande n'est pas envoyée.")
                 .arg(Of(who), url.toDisplayString(QUrl::RemoveQuery)));
        return;
    }
    // Started here and not in Send, so that the first request and its redirects share one total
    // time.
    m_total.start(limits.totalMs);
    Send(url);
}

void Fetch::Send(const QUrl& url)
{
    // Each hop starts with an empty body and no reason, so the text of a redirect page is never
    // joined to the final answer.
    m_body.clear();
    m_abortReason.clear();
    QNetworkRequest request(url);
    // Qt must hand back the redirects unfollowed, since OnFinished checks the origin and counts
    // the hops itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Ephemerides/0.1"));
    m_reply = m_manager->get(request);
    m_silence.start(m_limits.silenceMs);
    // Past the cap, by its announced length or as it comes.
    auto tooLarge = [this] {
        m_abortReason = QStringLiteral("la réponse %1 dépasse %2 Mo : demander moins de dates.")
                            .arg(Of(m_who), Megabytes(m_limits.maxBytes));
        // The bytes gathered are dropped at once, as a failed result carries no body.
        m_body.clear();
        m_reply->abort();
    };
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this, tooLarge] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // Stops a large answer before its body is read. A reply without an announced length passes
        // here and is measured as it arrives.
        if (length.isValid() && length.toLongLong() > m_limits.maxBytes) tooLarge();
    });
    // Qt keeps at most this much unread; the answer is never more than its
    // cap and one piece: a piece that would pass the cap ends it unread.
    m_reply->setReadBufferSize(kPieceBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, [this, tooLarge] {
        // Every arrival of data restarts the silence, so a slow answer that keeps coming is
        // bounded only by the total time.
        m_silence.start(m_limits.silenceMs);
        // Counts what is held plus what waits unread, before reading it. An answer of exactly
        // maxBytes is accepted; one byte more ends it.
        if (m_body.size() + m_reply->bytesAvailable() > m_limits.maxBytes) return tooLarge();
        m_body += m_reply->readAll();
        // Gives the running total for this hop, not the size of the last piece.
        emit Received(m_body.size());
    });
    connect(m_reply, &QNetworkReply::finished, this, &Fetch::OnFinished);
}

void Fetch::OnFinished()
{
    QNetworkReply* reply = m_reply;
    // Cleared before anything is emitted: a listener then sees Running() false and may call Start
    // at once from Finished, as Question does between its two requests. The local pointer keeps
    // the reply usable until deleteLater takes effect.
    m_reply = nullptr;
    if (!reply) return;
    reply->deleteLater();
    m_silence.stop();
    if (m_ended) return;
    // Tested before the cancelled error, because time-outs and the cap abort the reply too and
    // would otherwise pass for a cancellation by the user.
    if (!m_abortReason.isEmpty()) return Fail(m_abortReason);
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        FetchResult r;
        r.outcome = FetchResult::Outcome::Cancelled;
        r.error = QStringLiteral("demande annulée");
        return End(r);
    }
    // Takes the last bytes before the status is judged, since an HTTP refusal quotes its reason
    // from the body.
    m_body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        // A relative address ("/api/x") is read from the header's own text:
        // Qt's parsed Location leaves it out, and the same address would be
        // asked again and again.
        const QUrl location(QString::fromUtf8(reply->rawHeader("Location")), QUrl::StrictMode);
        const QUrl target = reply->url().resolved(location);
        if (location.isEmpty() || !target.isValid() || !SameOrigin(target, m_first))
            return Fail(QStringLiteral("%1 renvoie vers une autre adresse (%2) : la demande est abandonnée ; "
                                       "l'adresse de la demande peut s'ouvrir dans un navigateur.")
                            .arg(m_who, target.host().isEmpty() ? target.toString() : target.host()));
        // The same GET would bring the same redirect, so it ends now and does not use up the hops.
        if (target == reply->url())
            return Fail(QStringLiteral("%1 renvoie vers l'adresse même de la demande : la demande est abandonnée ; "
                                       "réessayer plus tard.")
                            .arg(m_who));
        // Five redirects are followed; the sixth makes the count 6 and ends the question.
        if (++m_redirects > 5)
            return Fail(QStringLiteral("%1 renvoie trop de fois vers une autre adresse : la demande "
                                       "est abandonnée.")
                            .arg(m_who));
        return Send(target);
    }
    // Comes before the test on Qt's error, which is also set for these statuses and knows less
    // than the code and the body. The status is passed on so that the caller can tell a refusal
    // from no answer.
    if (status >= 400) return Fail(HttpFailure(status, m_who, m_body, m_first.path().endsWith(u"/sso/search")), status);
    if (reply->error() != QNetworkReply::NoError)
        return Fail(NetworkFailure(ProxyOrNot(reply->error(), reply->errorString()), m_who, m_first.host(),
                                   reply->errorString()));
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A body shorter than announced is a failure, even when Qt reports no error: 900 bytes out of
    // 1000 would otherwise pass as a whole table. Without an announced length there is nothing to
    // compare.
    if (length.isValid() && m_body.size() < length.toLongLong())
        return Fail(QStringLiteral("la réponse %1 est incomplète (%2 octets reçus sur %3) : réessayer.")
                        .arg(Of(m_who))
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
    // With no request in flight nothing is emitted, so calling this twice, or after the end, has
    // no effect.
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    reply->abort();  // its finished signal ends the question as cancelled
}

// The status stays 0 unless the service refused with an HTTP code; Question relies on that to sort
// the failures.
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
    // Must stay last: a listener may start the next question from here, and stopping the timers or
    // setting m_ended afterwards would undo that start.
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
    // Start can end the question before the loop runs, and a quit() sent to a loop not yet running
    // is lost: without this test exec() would wait for ever.
    if (!fetch.m_ended) loop.exec();
    return result;
}

}  // namespace eph
