/*
 * Gathers the folders, service name and Wine tools the link works with into one value, and gives
 * the reason when the channel folder is absent.
 */
#include "transfer/link/link_place.h"

#include "transfer/link/platform.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace eph {

LinkPlace LinkPlace::OfThisUser(QSettings& settings)
{
    LinkPlace place;
    place.settings = &settings;
    place.programFiles = ProgramFilesFolder();
    place.ownFolder = QCoreApplication::applicationDirPath();
    // An absent folder becomes an empty string, which is what NoChannelReason tests.
    place.channelFolder = ChannelFolder(place.channelError).value_or(QString());
    // Cut at the first dot: "link.v2.exe" gives "link".
    place.ownService = QFileInfo(QCoreApplication::applicationFilePath()).fileName().section(u'.', 0, 0);
    place.winePrefix = WinePrefix();
    place.wine = FindWineTools(place.ownFolder);
    return place;
}

QString LinkPlace::NoChannelReason() const
{
    if (!channelFolder.isEmpty()) return QString();
    return channelError.isEmpty() ? QStringLiteral("Aucun dossier de communication avec Mesurane.") : channelError;
}

}  // namespace eph
