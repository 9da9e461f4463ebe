#include "transfer/link/mesurane_access.h"

#include "transfer/link/locate.h"
#include "transfer/link/platform.h"
#include "transfer/link/route.h"
#include "transfer/link/settings_sync.h"
#include "transfer/link/wait.h"

#include <QDir>
#include <QFileInfo>

namespace eph {

MesuraneAccess::MesuraneAccess(const LinkPlace& place)
    : m_place(place), m_executable(LocateMesurane(place.settings, place.programFiles, place.ownFolder))
{
}

// The Wine prefix's registry is read through Wine, which takes a moment:
// once, at the first transfer rather than at every start.
void MesuraneAccess::LocateOnceInWine(const QDeadlineTimer& budget)
{
    if (m_wineSearched) return;
    m_wineSearched = true;
    if (!m_place.wine.Ready() || m_place.winePrefix.isEmpty() || !QFileInfo(m_place.winePrefix).isDir()) return;
    // Wine takes seconds to start (more in a prefix it must first set up):
    // not when the settings already decide.
    if (!WineRegistryCanMatter(m_place.settings)) return;
    if (const std::optional<QStringList> paths = WineRegistryPaths(
            m_place.wine, m_place.winePrefix, WithinDeadline(WineDdeChannel::kHelperTimeoutMs, budget)))
        m_executable = LocateMesurane(m_place.settings, m_place.programFiles, m_place.ownFolder, *paths);
}

bool MesuraneAccess::ChooseMesurane(const QString& path, QString& why)
{
    if (!UsableMesurane(path, why)) return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (m_place.settings) {
        m_place.settings->setValue(QLatin1String(kChosenMesuraneKey), absolute);
        if (!SyncSettings(*m_place.settings))
            why = QStringLiteral(
                      "Ce choix vaut jusqu'à la fermeture du programme : les réglages (%1) ne peuvent "
                      "pas être écrits.")
                      .arg(QDir::toNativeSeparators(m_place.settings->fileName()));
    }
    m_executable = absolute;
    // The user's word stands, even if the settings could not keep it: no
    // later search through Wine replaces it.
    m_wineSearched = true;
    return true;
}

bool MesuraneAccess::Found() const { return QFileInfo(m_executable).isFile(); }

QString MesuraneAccess::ForgetChoice()
{
    const QString forgotten = m_executable;
    if (m_place.settings) {
        m_place.settings->remove(QLatin1String(kChosenMesuraneKey));
        SyncSettings(*m_place.settings);
    }
    m_executable = LocateMesurane(m_place.settings, m_place.programFiles, m_place.ownFolder);
    // The Wine prefix may name another: looked for again at the next send.
    m_wineSearched = false;
    return forgotten;
}

QString MesuraneAccess::WhereMesurane() const
{
    if (QFileInfo(m_executable).isFile())
        return QStringLiteral("Mesurane utilisé : %1 ; « Choisir Mesurane… » en indique un autre.")
            .arg(QDir::toNativeSeparators(m_executable));
    const QStringList places =
        LookedForPlaces(m_place.settings, m_place.programFiles, m_place.ownFolder, m_place.winePrefix);
    return QStringLiteral("Mesurane n'a pas été trouvé. Cherché dans :\n– %1\n« Choisir Mesurane… » indique où il est.")
        .arg(places.join(QStringLiteral("\n– ")));
}

QString MesuraneAccess::ChoiceFolder() const
{
    const QFileInfo executable(m_executable);
    // A bare name (no install folder known) says nothing of a place.
    const QString folders[] = {executable.isAbsolute() ? executable.absolutePath() : QString(), m_place.programFiles};
    for (const QString& folder : folders)
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

TransferOutcome MesuraneAccess::EnvoieDonnees(Destination destination, const QString& document)
{
    m_failureDetail.clear();
    // One time budget for the whole send, the search through Wine included.
    const QDeadlineTimer budget(MesuraneLink::kSendBudgetMs);
    LocateOnceInWine(budget);
    Route route = RouteTo(m_executable, m_place, document);
    if (!route.channel) {
        m_failureDetail = route.why;
        return TransferOutcome::NoLink;
    }
    // A Windows Mesurane is often the first Windows program of the user:
    // Wine then builds its prefix during the send, and Mesurane may not be
    // up within the budget. Said so, the user knows a later send will do.
    const bool prefixBeingMade =
        IsWindowsProgram(m_executable) && !m_place.winePrefix.isEmpty() && !WinePrefixMade(m_place.winePrefix);
    MesuraneLink link(*route.channel, m_executable, route.running, StartProgram, WaitRunningEvents);
    link.sendBudgetMs = WithinDeadline(MesuraneLink::kSendBudgetMs, budget);
    const TransferOutcome outcome = link.EnvoieDonnees(destination);
    if (outcome == TransferOutcome::NoLink && prefixBeingMade)
        m_failureDetail = QStringLiteral(
                              "Wine préparait son dossier %1 pour la première fois (jusqu'à une minute) : Mesurane "
                              "n'a pas encore répondu. Le document reste dans le presse-papiers ; renvoyer avec "
                              "« Mesurane » dans un moment.")
                              .arg(QDir::toNativeSeparators(m_place.winePrefix));
    return outcome;
}

}  // namespace eph
