#pragma once
// The hidden holder of the link to Mesurane: the client conversation and
// its item, and the program's own service, whose topic "ServeurDDE" brings
// the main window forward when another program asks.

#include "transfer/link/dde_channel.h"
#include "transfer/link/local_channel.h"
#include "transfer/link/local_server.h"
#include "transfer/link/mesurane_link.h"
#include "transfer/link/wine_link.h"

#include <QSettings>
#include <QWidget>

#include <memory>

namespace eph {

// Where the link looks and talks; the program passes the real places, the
// tests temporary ones.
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
};

class TFormDDE : public QWidget {
    Q_OBJECT
public:
    explicit TFormDDE(const LinkPlace& place, QWidget* parent = nullptr);

    // Starts Mesurane if needed and sends it the command; `document` is
    // what the clipboard holds, for a Mesurane under Wine.
    TransferOutcome EnvoieDonnees(bool nouveauFichier, const QString& document);
    const QString& ServiceApplication() const { return m_executable; }
    // The Mesurane the user chose ("Choisir Mesurane…"): kept in the
    // settings and used from now on. False, with why, for a file that is
    // not a program; true with a why when the settings could not keep it.
    bool ChooseMesurane(const QString& path, QString& why);
    // Which Mesurane a send uses, or where it was looked for when there is
    // none, and how to say where it is; in French, for the failure box and
    // the about box.
    QString WhereMesurane() const;
    // Where the program dialog opens: the folder of the Mesurane in use
    // when it exists, else Program Files, else the home folder.
    QString ChoiceFolder() const;
    // Why the last transfer failed, when there is more to say than the
    // outcome's own detail (no channel folder, Wine missing); else empty.
    const QString& FailureDetail() const { return m_failureDetail; }
    // Why the program's own service does not run, empty when it does.
    const QString& ServerError() const { return m_serverError; }
    const QString& ChannelError() const { return m_channelError; }

signals:
    // An execute request with a command on "ServeurDDE".
    void ServeurDDEExecuteMacro();

private:
    void LocateOnceInWine(const QDeadlineTimer& budget);

    LocalChannel ClientDDE;
    LocalServer ServeurDDE;
#ifdef Q_OS_WIN
    // On Windows the program's own service is a DDE one.
    std::unique_ptr<DdeService> m_ddeService;
#endif
    LinkPlace m_place;
    QString m_executable;
    bool m_wineSearched = false;
    QString m_failureDetail;
    QString m_serverError;
    QString m_channelFolder;
    QString m_channelError;
};

}  // namespace eph
