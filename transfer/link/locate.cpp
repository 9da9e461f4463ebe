/*
 * Finds Mesurane's executable by trying candidate paths in order, with a fixed fallback, and
 * answers the questions around it: the service name, the places to show the user, and whether a
 * hand-picked file will do. The order of kMesuraneKeys matters to both LocateMesurane and
 * WineRegistryCanMatter, and the Wine registry list follows it index by index.
 */
#include "transfer/link/locate.h"

#include <QDir>
#include <QFileInfo>

namespace eph {

namespace {
// Where Mesurane records its path, in the order they are read.
constexpr const char* kMesuraneKeys[] = {"Software/Mesurane/Mesurane/Path", "Software/Mesurane/Path",
                                         "Software/Rizazirozudere/Path"};
}  // namespace

QString DefaultInstallFolder(const QString& programFiles)
{
    if (programFiles.isEmpty()) return QString();
    return QDir(programFiles).filePath(QStringLiteral("Colvaine/Mesurane")) + u'/';
}

QString LocateMesurane(const QSettings* settings, const QString& programFiles, const QString& ownFolder,
                       const QStringList& wineRegistry)
{
    const QString install = DefaultInstallFolder(programFiles);
    // A Wine value stands in only for an empty setting, not for one that names a missing file.
    // When the list has no entry at step, value() gives an empty string.
    auto path = [&](const char* key, qsizetype step) {
        const QString value = settings ? settings->value(QLatin1String(key)).toString() : QString();
        return value.isEmpty() ? wineRegistry.value(step) : value;
    };
    const QString candidates[] = {
        settings ? settings->value(QLatin1String(kChosenMesuraneKey)).toString() : QString(),
        path(kMesuraneKeys[0], 0),
        path(kMesuraneKeys[1], 1),
        path(kMesuraneKeys[2], 2),
        ownFolder.isEmpty() ? QString() : QDir(ownFolder).filePath(QStringLiteral("Mesurane.exe")),
        install.isEmpty() ? QString() : install + QStringLiteral("Mesurane.exe"),
    };
    for (const QString& candidate : candidates) {
        // QFileInfo follows links: a link to the program counts, a broken
        // one does not.
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) return candidate;
    }
    // Without a Program Files folder, install is empty and this is the bare file name.
    return install + QStringLiteral("Rizazirozudere.exe");
}

// Walks the keys in LocateMesurane's order. If the first names a missing file and the second is
// empty, a Wine value could be the next hit: true. If the first names an existing file, the search
// ends there: false.
bool WineRegistryCanMatter(const QSettings* settings)
{
    if (!settings) return true;
    auto value = [&](const char* key) { return settings->value(QLatin1String(key)).toString(); };
    if (const QString chosen = value(kChosenMesuraneKey); !chosen.isEmpty() && QFileInfo(chosen).isFile()) return false;
    for (const char* key : kMesuraneKeys) {
        const QString path = value(key);
        if (path.isEmpty()) return true;
        if (QFileInfo(path).isFile()) return false;
    }
    // Every key is filled, so no Wine value would be used, even if none of these files exists.
    return false;
}

QString ServiceNameFor(const QString& executable)
{
    // The whole path is searched, and case counts: "/opt/mpeg/Mesurane.exe" gives
    // "Rizazirozudere", "/opt/MPEG/Mesurane.exe" gives "Mesurane".
    return executable.contains(QStringLiteral("mpeg"), Qt::CaseSensitive) ? QStringLiteral("Rizazirozudere")
                                                                          : QStringLiteral("Mesurane");
}

QStringList LookedForPlaces(const QSettings* settings, const QString& programFiles, const QString& ownFolder,
                            const QString& winePrefix)
{
    QStringList places;
    if (settings)
        places << QStringLiteral("les réglages de Mesurane (%1)").arg(QDir::toNativeSeparators(settings->fileName()));
    if (!winePrefix.isEmpty())
        places << QStringLiteral("le registre du préfixe Wine %1").arg(QDir::toNativeSeparators(winePrefix));
    if (!ownFolder.isEmpty())
        places << QStringLiteral("le dossier de ce programme (%1)").arg(QDir::toNativeSeparators(ownFolder));
    // cleanPath takes off the trailing "/" that DefaultInstallFolder adds.
    if (const QString install = DefaultInstallFolder(programFiles); !install.isEmpty())
        places << QDir::toNativeSeparators(QDir::cleanPath(install));
    return places;
}

bool UsableMesurane(const QString& path, QString& why)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile()) {
        why = QStringLiteral("« %1 » n'est pas un fichier.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // "MESURANE.EXE" counts too; outside Windows such a file needs no execute permission.
    const bool windowsProgram = path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive);
#ifdef Q_OS_WIN
    const bool startable = windowsProgram;
#else
    const bool startable = windowsProgram || file.isExecutable();
#endif
    if (!startable) {
        why = QStringLiteral("« %1 » n'est pas un programme : choisir Mesurane.exe (ou le programme Mesurane).")
                  .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

}  // namespace eph
