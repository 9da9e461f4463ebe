#include "transfer/link/locate.h"

#include <QDir>
#include <QFileInfo>

namespace eph {

QString DefaultInstallFolder(const QString& programFiles)
{
    if (programFiles.isEmpty()) return QString();
    return QDir(programFiles).filePath(QStringLiteral("Colvaine/Mesurane")) + u'/';
}

QString LocateMesurane(const QSettings* settings, const QString& programFiles, const QString& ownFolder,
                       const QStringList& wineRegistry)
{
    const QString install = DefaultInstallFolder(programFiles);
    auto path = [&](const char* key, qsizetype step) {
        const QString value = settings ? settings->value(QLatin1String(key)).toString() : QString();
        return value.isEmpty() ? wineRegistry.value(step) : value;
    };
    const QString candidates[] = {
        path("Software/Mesurane/Mesurane/Path", 0),
        path("Software/Mesurane/Path", 1),
        path("Software/Rizazirozudere/Path", 2),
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
