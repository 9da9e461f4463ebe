#include "transfer/link/locate.h"

#include <QDir>
#include <QFileInfo>

namespace eph {

QString DefaultInstallFolder(const QString& programFiles)
{
    if (programFiles.isEmpty()) return QString();
    return QDir(programFiles).filePath(QStringLiteral("Colvaine/Mesurane")) + u'/';
}

QString LocateMesurane(const QSettings* settings, const QString& programFiles, const QString& ownFolder)
{
    const QString install = DefaultInstallFolder(programFiles);
    auto path = [settings](const char* key) {
        return settings ? settings->value(QLatin1String(key)).toString() : QString();
    };
    const QString candidates[] = {
        path("Software/Mesurane/Mesurane/Path"),
        path("Software/Mesurane/Path"),
        path("Software/Rizazirozudere/Path"),
        ownFolder.isEmpty() ? QString() : QDir(ownFolder).filePath(QStringLiteral("Mesurane.exe")),
        install.isEmpty() ? QString() : install + QStringLiteral("Mesurane.exe"),
    };
    for (const QString& candidate : candidates) {
        // QFileInfo follows links: a link to the program counts, a broken
        // one does not.
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) return candidate;
    }
    return install + QStringLiteral("Rizazirozudere.exe");
}

QString ServiceNameFor(const QString& executable)
{
    return executable.contains(QStringLiteral("mpeg"), Qt::CaseSensitive) ? QStringLiteral("Rizazirozudere")
                                                                          : QStringLiteral("Mesurane");
}

}  // namespace eph
