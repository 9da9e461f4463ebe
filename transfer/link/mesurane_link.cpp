#include "transfer/link/mesurane_link.h"

#include "transfer/link/locate.h"

namespace eph {

namespace {
const QString kTopic = QStringLiteral("ServeurDDE");
const QString kItem = QStringLiteral("ServeurItem");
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

void MesuraneLink::LaunchIfAbsent()
{
    if (m_running()) return;
    if (m_start(m_serviceApplication)) m_wait(kStartWaitMs);
}

// Connect; on failure start the program and connect once more, at once.
// Then a warm advise of the item (detached when refused) and one request.
bool MesuraneLink::Open(const QString& service)
{
    bool connected = m_channel.Connect(service, kTopic);
    if (!connected && m_start(m_serviceApplication)) connected = m_channel.Connect(service, kTopic);
    if (!connected) {
        m_item.clear();
        return false;
    }
    if (!m_item.isEmpty() && !m_channel.Advise(m_item)) m_item.clear();
    if (!m_item.isEmpty()) m_channel.Request(m_item);
    return true;
}

TransferOutcome MesuraneLink::EnvoieDonnees(bool nouveauFichier)
{
    LaunchIfAbsent();
    const QString service = ServiceNameFor(m_serviceApplication);
    m_item = kItem;
    if (!Open(service)) {
        m_wait(kRetryWaitMs);
        if (!Open(service)) return TransferOutcome::NoLink;
    }
    const bool accepted = m_channel.Execute(nouveauFichier ? QStringLiteral("CLIP|LOAD") : QStringLiteral("CLIP|ADD"));
    m_channel.Disconnect();
    return accepted ? TransferOutcome::Sent : TransferOutcome::Refused;
}

}  // namespace eph
