#include "app/form_dde.h"

#include "transfer/link/locate.h"
#include "transfer/link/platform.h"
#include "transfer/link/wait.h"

#include <QApplication>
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

LinkPlace LinkPlace::OfThisUser(const QSettings& settings)
{
    LinkPlace place;
    place.settings = &settings;
    place.programFiles = ProgramFilesFolder();
    place.ownFolder = QCoreApplication::applicationDirPath();
    place.channelFolder = ChannelFolder(place.channelError).value_or(QString());
    place.ownService = QFileInfo(QCoreApplication::applicationFilePath()).fileName().section(u'.', 0, 0);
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
      m_channelFolder(place.channelFolder),
      m_channelError(place.channelFolder.isEmpty() && place.channelError.isEmpty()
                         ? QStringLiteral("Aucun dossier de communication avec Mesurane.")
                         : place.channelError)
{
    setObjectName(QStringLiteral("FormDDE"));
    setWindowTitle(QStringLiteral("Acquisition"));
    const QString executable = LocateMesurane(place.settings, place.programFiles, place.ownFolder);
    m_link =
        std::make_unique<MesuraneLink>(ClientDDE, executable, place.channelFolder, StartProgram, WaitRunningEvents);
    if (place.channelFolder.isEmpty())
        m_serverError = m_channelError;
    else
        ServeurDDE.Listen(place.channelFolder, place.ownService, m_serverError);
}

TransferOutcome TFormDDE::EnvoieDonnees(bool nouveauFichier)
{
    // Without a channel folder there is no one to talk to, and nothing is
    // looked for or written anywhere else.
    if (m_channelFolder.isEmpty()) return TransferOutcome::NoLink;
    return m_link->EnvoieDonnees(nouveauFichier);
}

}  // namespace eph
