#pragma once
// Where the link looks and talks; the program passes the real places, the
// tests temporary ones.

#include "transfer/link/wine_link.h"

#include <QSettings>
#include <QString>

namespace eph {

struct LinkPlace {
    // Where Mesurane records its path, and where the user's own choice of
    // it is kept.
    QSettings* settings = nullptr;
    QString programFiles;   // the Program Files folder
    QString ownFolder;      // this program's folder
    QString channelFolder;  // empty when there is none
    QString channelError;   // why, in French
    // The service this program serves: its executable's name up to the
    // first ".".
    QString ownService;
    // The Wine prefix where a Windows Mesurane is installed, and wine and
    // the helper that reach it (missing ones say so).
    QString winePrefix;
    WineTools wine;

    // The places of this user and this program.
    static LinkPlace OfThisUser(QSettings& settings);
    // Why there is no channel folder, in French; empty when there is one.
    QString NoChannelReason() const;
};

}  // namespace eph
