// The whole question to a service (request/question.h).

#include "request/question.h"

#include "request/answer.h"

#include <QEventLoop>
#include <QRegularExpression>

#include <algorithm>

namespace eph {

namespace {

// How many matches the name's search asks for, and the size its answer may
// take (ten matches are a few kB).
constexpr int kMatchesAsked = 10;
constexpr qint64 kNamesMaxBytes = 1 << 20;

// The name to search for: "Io (astéroïde)", as a choice is offered, is
// searched as "Io".
QString SearchedName(const QString& typed)
{
    // The last bracketed group is cut off with the blanks before it. At least one character must
    // precede the bracket, so "(433)" is searched as typed.
    static const QRegularExpression offered(QStringLiteral("^(.+?)\\s*\\(([^()]+)\\)$"));
    const QRegularExpressionMatch m = offered.match(typed);
    return m.hasMatch() ? m.captured(1) : typed;
}

}  // namespace

Question::Question(QObject* parent) : QObject(parent)
{
    // One handler serves both requests, and m_stage tells whose answer has come. A name's answer
    // either ends the question or leads to AskEphemeris, which calls m_fetch.Start again from
    // inside this signal; an ephemeris's answer is checked, then ends it.
    connect(&m_fetch, &Fetch::Finished, this, [this](const FetchResult& r) {
        if (r.outcome == FetchResult::Outcome::Cancelled) {
            m_result.outcome = QuestionResult::Outcome::Cancelled;
            m_result.error = QStringLiteral("demande annulée");
            return End(m_result);
        }
        if (r.outcome == FetchResult::Outcome::Failed) {
            m_result.outcome = QuestionResult::Outcome::Failed;
            m_result.error = r.error;
            // A 404 sets neither flag, a 503 only the first, and a failure without an HTTP refusal
            // (status 0) sets both.
            m_result.unreachable = r.httpStatus == 0 || r.httpStatus >= 500;
            m_result.offline = r.httpStatus == 0;
            return End(m_result);
        }
        if (m_stage == Stage::Name) {
            QString error;
            QStringList withoutEphemeris;
            const QList<BodyMatch> matches = ParseQuaeroMatches(r.body, error, &withoutEphemeris);
            // Set ahead for the failing exits below; the choice and the table put their own
            // outcome in its place.
            m_result.outcome = QuestionResult::Outcome::Failed;
            // An unreadable answer also gives an empty list, so this comes first, or it would be
            // reported as a name nobody bears.
            if (!error.isEmpty()) {
                m_result.error = error + QStringLiteral(" : réessayer plus tard, ou choisir un corps de la liste.");
                return End(m_result);
            }
            // Something bears the name, but only a star or a spacecraft, for example. When at
            // least one match is usable, the others are left out without a word.
            if (matches.isEmpty() && !withoutEphemeris.isEmpty()) {
                m_result.error = QStringLiteral(
                                     "« %1 » est, pour le service des noms de l'IMCCE, %2 : Miriade et JPL Horizons "
                                     "n'en calculent pas les éphémérides ici, seulement celles des corps du système "
                                     "solaire (planètes, satellites, astéroïdes, comètes).")
                                     .arg(m_typed, withoutEphemeris.join(QStringLiteral(", ")));
                return End(m_result);
            }
            if (matches.isEmpty()) {
                m_result.error = QStringLiteral(
                                     "aucun corps du système solaire ne porte le nom « %1 » pour le service des noms "
                                     "de l'IMCCE : vérifier l'orthographe (en anglais pour les petits corps : "
                                     "« Apophis », « Encke »), ou donner son numéro.")
                                     .arg(m_search);
                return End(m_result);
            }
            // the one the user named as it was offered
            for (const BodyMatch& m : matches)
                if (m.Description().compare(m_typed, Qt::CaseInsensitive) == 0) {
                    m_result.request.body = m.body;
                    return AskEphemeris();
                }
            if (matches.size() > 1) {
                m_result.outcome = QuestionResult::Outcome::Choose;
                // a service that gives more than it was asked for: the first ones
                m_result.matches = matches.first(std::min<qsizetype>(matches.size(), kMatchesAsked));
                return End(m_result);
            }
            // Exactly one match is left here, so it is taken without a choice.
            m_result.request.body = matches.first().body;
            return AskEphemeris();
        }
        // The answer is first checked for a problem of its own, and only then compared with the
        // request.
        if (const QString problem = AnswerProblem(m_result.request.service, r.body); !problem.isEmpty()) {
            m_result.outcome = QuestionResult::Outcome::Failed;
            m_result.error = problem;
            return End(m_result);
        }
        // A table, but is it the one asked for? What the answer says of
        // itself (its body, its dates) against the question.
        if (const QString mismatch = AnswerMismatch(m_result.request, r.body); !mismatch.isEmpty()) {
            m_result.outcome = QuestionResult::Outcome::Failed;
            m_result.error = mismatch;
            return End(m_result);
        }
        m_result.outcome = QuestionResult::Outcome::Table;
        m_result.body = r.body;
        End(m_result);
    });
}

void Question::Start(const EphemerisRequest& request, const QString& typed, const FetchLimits& limits)
{
    // Comes before the reset: the cancelled question reports through m_result, and its listeners
    // must get its own request, not the new one.
    Cancel();
    m_result = QuestionResult();
    m_result.request = request;
    m_typed = typed.trimmed();
    m_limits = limits;
    // Counts from the start of the whole question, so the time spent on the name is taken off the
    // ephemeris's share.
    m_clock.start();
    // One service's name is enough to skip the search; whether it suits the service asked is left
    // to RequestProblem.
    if (!request.body.miriade.isEmpty() || !request.body.horizons.isEmpty()) return AskEphemeris();
    // A usual name or a number such as "433" is settled here, with no request to the name service.
    if (const std::optional<Body> known = KnownBody(m_typed)) {
        m_result.request.body = *known;
        return AskEphemeris();
    }
    if (m_typed.isEmpty()) {
        m_result.error = QStringLiteral("aucun corps n'est choisi");
        return End(m_result);
    }
    const ServiceAddress quaero = QuaeroAddress();
    if (!quaero.problem.isEmpty()) {
        m_result.error = quaero.problem;
        return End(m_result);
    }
    // Set before the fetch starts, because Start may fail at once and End then puts the stage back
    // to Idle.
    m_stage = Stage::Name;
    // A match offered as the converter lists it ("Io (astéroïde)") is
    // searched by its name, and that one taken.
    m_search = SearchedName(m_typed);
    emit Status(QStringLiteral("Recherche du nom « %1 » auprès de l'IMCCE…").arg(m_search));
    // Ten matches are a few kB: a name's answer far larger is no list to read.
    FetchLimits names = limits;
    // The default cap of 32 MiB falls to 1 MiB, while a caller's smaller cap is kept.
    names.maxBytes = std::min<qint64>(limits.maxBytes, kNamesMaxBytes);
    m_fetch.Start(QuaeroSearchUrl(quaero.url, m_search, kMatchesAsked),
                  QStringLiteral("le service des noms de l'IMCCE"), names);
}

// Reached from Start when the body is known, or from the handler once the name is resolved. It
// checks the request and the address before anything is sent, and both failures end the question
// at once.
void Question::AskEphemeris()
{
    EphemerisRequest& r = m_result.request;
    if (const QString problem = RequestProblem(r); !problem.isEmpty()) {
        m_result.outcome = QuestionResult::Outcome::Failed;
        m_result.error = problem;
        return End(m_result);
    }
    const ServiceAddress address = r.service == Service::Miriade ? MiriadeAddress() : HorizonsAddress();
    if (!address.problem.isEmpty()) {
        m_result.outcome = QuestionResult::Outcome::Failed;
        m_result.error = address.problem;
        return End(m_result);
    }
    // Kept in the result before sending, so that a failed question also tells which address was
    // asked.
    m_result.url = RequestUrl(r, address.url);
    m_stage = Stage::Ephemeris;
    emit Status(QStringLiteral("Demande à %1 : %2, %3 dates…").arg(ServiceName(r.service), r.body.label).arg(r.count));
    FetchLimits left = m_limits;
    // With 180000 ms allowed and 12000 spent on the name, 168000 remain. If the time is already
    // used up, 1 ms keeps the timer's interval positive and the fetch ends almost at once.
    left.totalMs = static_cast<int>(std::max<qint64>(1, m_limits.totalMs - m_clock.elapsed()));
    m_fetch.Start(m_result.url, ServiceName(r.service), left);
}

void Question::Cancel()
{
    // The fetch's own ending comes back through the constructor's handler, which reports the
    // cancellation; with nothing running, no signal is sent.
    if (m_fetch.Running()) m_fetch.Cancel();
}

// Takes its result by value: a listener that calls Start resets m_result, and the copy being
// delivered must not change with it.
void Question::End(QuestionResult result)
{
    m_stage = Stage::Idle;
    emit Finished(result);
}

QuestionResult Question::Ask(const EphemerisRequest& request, const QString& typed, const FetchLimits& limits)
{
    Question question;
    QuestionResult result;
    bool done = false;
    QEventLoop loop;
    QObject::connect(&question, &Question::Finished, &loop, [&](const QuestionResult& r) {
        result = r;
        done = true;
        loop.quit();
    });
    question.Start(request, typed, limits);
    // A known body with a refused request ends inside Start, before the loop exists to be quit;
    // the flag keeps exec() from waiting for a signal already sent.
    if (!done) loop.exec();
    return result;
}

}  // namespace eph
