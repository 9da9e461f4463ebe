#pragma once
// The whole question to a service: the body's name resolved by the IMCCE's
// resolver when the program does not know it, the ephemeris asked, the
// answer checked for the service's own refusal. The window and the
// converter both ask this way.

#include "request/ask.h"
#include "request/fetch.h"
#include "request/names.h"

#include <QElapsedTimer>
#include <QObject>

namespace eph {

struct QuestionResult {
    enum class Outcome {
        Table,   // `body` holds the service's table, to read as a paste
        Failed,  // `error` says why and what to do
        Cancelled,
        Choose,  // several bodies bear the name: `matches`
    } outcome = Outcome::Failed;
    QByteArray body;
    QString error;
    QList<BodyMatch> matches;
    // Failed without the service's own answer (no network, a time-out, a
    // service down or busy): an answer kept from before may stand in.
    bool unreachable = false;
    // Failed without any answer from the network (no HTTP status at all).
    bool offline = false;
    EphemerisRequest request;  // with its body named
    QUrl url;                  // the ephemeris's address, once known
};

class Question : public QObject {
    Q_OBJECT
public:
    explicit Question(QObject* parent = nullptr);
    // `typed` is the body as typed, resolved when `request.body` is empty.
    void Start(const EphemerisRequest& request, const QString& typed, const FetchLimits& limits = FetchLimits());
    void Cancel();
    bool Running() const { return m_fetch.Running(); }

    static QuestionResult Ask(const EphemerisRequest& request, const QString& typed,
                              const FetchLimits& limits = FetchLimits());

signals:
    // What is asked, and of whom, for the status bar.
    void Status(const QString& text);
    void Finished(const eph::QuestionResult& result);

private:
    void AskEphemeris();
    void End(QuestionResult result);

    enum class Stage { Idle, Name, Ephemeris } m_stage = Stage::Idle;
    Fetch m_fetch;
    QuestionResult m_result;
    QString m_typed;
    QString m_search;  // the name searched for
    FetchLimits m_limits;
    // One clock for the whole question: the name's search and the
    // ephemeris share the time allowed.
    QElapsedTimer m_clock;
};

}  // namespace eph

Q_DECLARE_METATYPE(eph::QuestionResult)
