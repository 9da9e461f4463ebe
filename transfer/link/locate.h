#pragma once
// Where Mesurane's executable is, found once at start. The settings store
// (the registry under the current user on Windows, a per-user settings file
// on Linux) and the folders come in as parameters, so tests use temporary
// ones. Looking creates and writes nothing.

#include <QSettings>
#include <QString>
#include <QStringList>

namespace eph {

// <Program Files>/Colvaine/Mesurane/, or empty without a Program Files
// folder.
QString DefaultInstallFolder(const QString& programFiles);

// Where the user said Mesurane is ("Choisir Mesurane…"), in the same
// store: our own key, beside Mesurane's.
inline constexpr char kChosenMesuraneKey[] = "Software/Ephemerides/Mesurane";

// The first of these that is not empty and names an existing file (links
// followed): the user's own choice; the "Path" values under Software/Mesurane/Mesurane,
// Software/Mesurane and Software/Rizazirozudere; Mesurane.exe in the
// program's own folder; Mesurane.exe in the default install folder. Else
// Rizazirozudere.exe in the default install folder, whether it exists or
// not. Without a settings store, its three steps are skipped. The values
// of a second store (the registry of the Wine prefix, as Linux paths) stand
// in for the first's where those are empty.
QString LocateMesurane(const QSettings* settings, const QString& programFiles, const QString& ownFolder,
                       const QStringList& wineRegistry = {});

// Whether the Wine prefix's registry could change what LocateMesurane
// finds: it fills only the keys the settings leave empty, so not once the
// user's choice, or a key before any empty one, names an existing file.
bool WineRegistryCanMatter(const QSettings* settings);

// The service Mesurane answers on: "Rizazirozudere" for an executable whose
// path holds "mpeg" (in that case only), else "Mesurane".
QString ServiceNameFor(const QString& executable);

// Where LocateMesurane looks, in French and in its order, for a user who
// must find Mesurane by hand: the settings store, the Wine prefix's
// registry (when there is a prefix), this program's folder, the default
// install folder.
QStringList LookedForPlaces(const QSettings* settings, const QString& programFiles, const QString& ownFolder,
                            const QString& winePrefix);

// Whether a file the user chose can be started as Mesurane: an existing
// file, a Windows program (".exe") or, outside Windows, one marked
// executable. Else why not, in French.
bool UsableMesurane(const QString& path, QString& why);

}  // namespace eph
