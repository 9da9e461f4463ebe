#include "app/form_dde.h"

#include "transfer/link/locate.h"
#include "transfer/link/platform.h"
#include "transfer/link/wait.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace eph {

namespace {

const QString kServerTopic = QStringLiteral("ServeurDDE");

bool SameTopic(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A conversation is accepted on "ServeurDDE" or on the title of one of the
// program's windows.
bool KnownTopic(const QString& topic)
{
    if (SameTopic(topic, kServerTopic)) return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget* w) {
        return !w->windowTitle().isEmpty() && SameTopic(topic, w->windowTitle());
    });
}

}  // namespace

LinkPlace LinkPlace::OfThisUser(QSettings& settings)
{
    LinkPlace place;
    place.settings = &settings;
    place.programFiles = ProgramFilesFolder();
    place.ownFolder = QCoreApplication::applicationDirPath();
    place.channelFolder = ChannelFolder(place.channelError).value_or(QString());
    place.ownService = QFileInfo(QCoreApplication::applicationFilePath()).fileName().section(u'.', 0, 0);
    place.winePrefix = WinePrefix();
    place.wine = FindWineTools(place.ownFolder);
    return place;
}

TFormDDE::TFormDDE(const LinkPlace& place, QWidget* parent)
    : QWidget(parent, Qt::Window),
      ClientDDE(place.channelFolder),
      ServeurDDE(LocalServer::Handlers{KnownTopic, nullptr, nullptr,
                                       [this](const QString& topic, const QString& command) {
                                           // Only "ServeurDDE" acts, and only on a command that holds a
                                           // line; what the command says is not read.
                                           if (SameTopic(topic, kServerTopic) && !command.isEmpty())
                                               emit ServeurDDEExecuteMacro();
                                           return true;
                                       }}),
      m_place(place),
      m_channelFolder(place.channelFolder),
      m_channelError(place.channelFolder.isEmpty() && place.channelError.isEmpty()
                         ? QStringLiteral("Aucun dossier de communication avec Mesurane.")
                         : place.channelError)
{
    setObjectName(QStringLiteral("FormDDE"));
    setWindowTitle(QStringLiteral("Acquisition"));
    m_executable = LocateMesurane(place.settings, place.programFiles, place.ownFolder);
#ifdef Q_OS_WIN
    m_ddeService =
        std::make_unique<DdeService>(place.ownService, KnownTopic, [this] { emit ServeurDDEExecuteMacro(); });
    if (!m_ddeService->Registered())
        m_serverError = QStringLiteral("Le service DDE %1 n'a pas pu être déclaré.").arg(place.ownService);
#else
    if (place.channelFolder.isEmpty())
        m_serverError = m_channelError;
    else
        ServeurDDE.Listen(place.channelFolder, place.ownService, m_serverError);
#endif
}

// The Wine prefix's registry is read through Wine, which takes a moment:
// once, at the first transfer rather than at every start.
void TFormDDE::LocateOnceInWine(const QDeadlineTimer& budget)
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

bool TFormDDE::ChooseMesurane(const QString& path, QString& why)
{
    if (!UsableMesurane(path, why)) return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (m_place.settings) {
        m_place.settings->setValue(QLatin1String(kChosenMesuraneKey), absolute);
        m_place.settings->sync();
        if (m_place.settings->status() != QSettings::NoError)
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

QString TFormDDE::WhereMesurane() const
{
    if (QFileInfo(m_executable).isFile())
        return QStringLiteral("Mesurane utilisé : %1 ; « Choisir Mesurane… » en indique un autre.")
            .arg(QDir::toNativeSeparators(m_executable));
    const QStringList places =
        LookedForPlaces(m_place.settings, m_place.programFiles, m_place.ownFolder, m_place.winePrefix);
    return QStringLiteral("Mesurane n'a pas été trouvé. Cherché dans :\n– %1\n« Choisir Mesurane… » indique où il est.")
        .arg(places.join(QStringLiteral("\n– ")));
}

QString TFormDDE::ChoiceFolder() const
{
    const QFileInfo executable(m_executable);
    // A bare name (no install folder known) says nothing of a place.
    const QString folders[] = {executable.isAbsolute() ? executable.absolutePath() : QString(), m_place.programFiles};
    for (const QString& folder : folders)
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

TransferOutcome TFormDDE::EnvoieDonnees(bool nouveauFichier, const QString& document)
{
    m_failureDetail.clear();
    // One time budget for the whole send, the search through Wine included.
    const QDeadlineTimer budget(MesuraneLink::kSendBudgetMs);
    LocateOnceInWine(budget);
    // A Windows Mesurane that is there: through Wine and the helper.
#ifndef Q_OS_WIN
    if (IsWindowsProgram(m_executable) && QFileInfo(m_executable).isFile()) {
        if (!m_place.wine.Ready()) {
            m_failureDetail = m_place.wine.missing;
            return TransferOutcome::NoLink;
        }
        WineDdeChannel channel(m_place.wine);
        channel.SetDocument(document);
        MesuraneLink link(
            channel, m_executable, [&channel] { return channel.MesuraneRunning(); }, StartProgram, WaitRunningEvents);
        link.sendBudgetMs = WithinDeadline(MesuraneLink::kSendBudgetMs, budget);
        return link.EnvoieDonnees(nouveauFichier);
    }
#else
    // Windows: the DDE conversation itself; the clipboard already holds the
    // document.
    (void)document;
    DdeChannel dde(m_executable);
    MesuraneLink windowsLink(
        dde, m_executable, [] { return MesuraneRunning(QString()); }, StartProgram, WaitRunningEvents);
    return windowsLink.EnvoieDonnees(nouveauFichier);
#endif
    // Without a channel folder there is no one to talk to, and nothing is
    // looked for or written anywhere else.
    if (m_channelFolder.isEmpty()) {
        m_failureDetail = m_channelError;
        return TransferOutcome::NoLink;
    }
    const QString folder = m_channelFolder;
    MesuraneLink link(
        ClientDDE, m_executable, [folder] { return MesuraneRunning(folder); }, StartProgram, WaitRunningEvents);
    return link.EnvoieDonnees(nouveauFichier);
}

}  // namespace eph
