/*
 * Carries one send from start to outcome: it has the program started when needed, opens a
 * conversation, executes one clipboard command and disconnects. Open may be tried several times;
 * m_startTried keeps the launch to one per send, and m_item carries the advise state from one
 * attempt to the next. Waits are cut to m_deadline, which the channel also receives, so the steps
 * draw on one shared budget. The outcome is turned into French text by the two functions at the
 * top.
 */
#include "transfer/link/mesurane_link.h"

#include "transfer/link/locate.h"
#include "transfer/link/topics.h"
#include "transfer/link/wait.h"

namespace eph {

namespace {
const QString kTopic = QString::fromLatin1(kServerTopic);
const QString kItem = QString::fromLatin1(kServerItem);
}  // namespace

QString TransferMessage(TransferOutcome outcome)
{
    switch (outcome) {
    case TransferOutcome::Sent:
        return QString();
    case TransferOutcome::Refused:
        return QStringLiteral("Transfert non effectué");
    case TransferOutcome::NoLink:
        return QStringLiteral("Impossible de lancer Mesurane");
    case TransferOutcome::Cancelled:
        return QStringLiteral("Envoi annulé");
    }
    return QString();
}

QString TransferDetail(TransferOutcome outcome)
{
    switch (outcome) {
    case TransferOutcome::Sent:
        return QString();
    case TransferOutcome::Refused:
        return QStringLiteral(
            "Mesurane a refusé la commande ; le document reste dans le presse-papiers, à coller "
            "dans Mesurane.");
    case TransferOutcome::NoLink:
        return QStringLiteral(
            "Mesurane n'a pas répondu ; le document reste dans le presse-papiers, à coller dans "
            "Mesurane une fois lancé.");
    case TransferOutcome::Cancelled:
        return QStringLiteral(
            "L'envoi a été interrompu (Échap) ; le document reste dans le presse-papiers, à coller dans "
            "Mesurane.");
    }
    return QString();
}

MesuraneLink::MesuraneLink(Channel& channel, QString serviceApplication, std::function<bool()> running,
                           std::function<bool(const QString&)> start, std::function<void(int)> wait)
    : m_channel(channel),
      m_serviceApplication(std::move(serviceApplication)),
      m_running(std::move(running)),
      m_start(std::move(start)),
      m_wait(std::move(wait))
{
}

bool MesuraneLink::StartOnce()
{
    // A second call returns false even if the first did start the program; m_launched keeps that
    // answer.
    if (m_startTried) return false;
    m_startTried = true;
    m_launched = m_start(m_serviceApplication);
    if (m_launched) m_wait(WithinDeadline(kStartWaitMs, m_deadline));
    return m_launched;
}

// Connect, then a warm advise of the item (detached when refused) and one
// request. A failed connection detaches the item too.
bool MesuraneLink::Stopped() const { return m_deadline.hasExpired() || SendCancellation::Cancelled(); }

bool MesuraneLink::Open(const QString& service)
{
    // Stopped is tested first, so a spent or cancelled send makes no new connection. Once the item
    // is cleared, later attempts of the same send connect without advise or request.
    if (Stopped() || !m_channel.Connect(service, kTopic)) {
        m_item.clear();
        return false;
    }
    if (!m_item.isEmpty() && !m_channel.Advise(m_item)) m_item.clear();
    if (!m_item.isEmpty()) m_channel.Request(m_item);
    return true;
}

// Mesurane is started at most once per send: when its marker says it is
// absent, or when it does not answer. A Mesurane this send started is then
// looked for until it answers; one that ran already gets one more try.
// Every step fits in one time budget.
TransferOutcome MesuraneLink::EnvoieDonnees(Destination destination)
{
    // Reset here so that the same object can send again. The budget is read at this point, so
    // sendBudgetMs must be set before the call.
    m_startTried = m_launched = false;
    m_deadline = QDeadlineTimer(sendBudgetMs);
    m_channel.SetDeadline(m_deadline);
    if (!m_running()) StartOnce();
    const QString service = ServiceNameFor(m_serviceApplication);
    m_item = kItem;
    bool open = Open(service);
    // When the program was launched above, StartOnce is not called again. The polls wait at most
    // 12 × 500 = 6000 ms, on top of the 2000 ms already spent in StartOnce.
    if (!open && (m_launched || StartOnce())) {
        for (int poll = 0; poll < kPolls && !open && !Stopped(); ++poll) {
            m_wait(WithinDeadline(kPollMs, m_deadline));
            open = Open(service);
        }
    } else if (!open && !Stopped()) {
        // Also reached when the launch itself failed: one pause, one last attempt.
        m_wait(WithinDeadline(kRetryWaitMs, m_deadline));
        open = Open(service);
    }
    if (!open) return SendCancellation::Cancelled() ? TransferOutcome::Cancelled : TransferOutcome::NoLink;
    const bool accepted = m_channel.Execute(destination == Destination::NewFile ? QStringLiteral("CLIP|LOAD")
                                                                                : QStringLiteral("CLIP|ADD"));
    m_channel.Disconnect();
    // An accepted command counts as sent even if the user cancelled meanwhile, since it can no
    // longer be taken back.
    if (!accepted && SendCancellation::Cancelled()) return TransferOutcome::Cancelled;
    return accepted ? TransferOutcome::Sent : TransferOutcome::Refused;
}

}  // namespace eph
