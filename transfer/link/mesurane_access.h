#pragma once
// Mesurane as the program reaches it: where it is (looked for at start,
// through Wine's registry at the first send, or chosen by the user) and
// the send itself, over the route this system gives (route.h), within one
// time budget.

#include "transfer/link/link_place.h"
#include "transfer/link/mesurane_link.h"

#include <QDeadlineTimer>
#include <QString>

namespace eph {

class MesuraneAccess {
public:
    explicit MesuraneAccess(const LinkPlace& place);

    // Starts Mesurane if needed and sends it the command; `document` is
    // what the clipboard holds, for a Mesurane under Wine.
    TransferOutcome EnvoieDonnees(Destination destination, const QString& document);
    const QString& ServiceApplication() const { return m_executable; }
    // The Mesurane the user chose ("Choisir Mesurane…"): kept in the
    // settings and used from now on. False, with why, for a file that is
    // not a program; true with a why when the settings could not keep it.
    bool ChooseMesurane(const QString& path, QString& why);
    // Which Mesurane a send uses, or where it was looked for when there is
    // none, and how to say where it is; in French, for the failure box and
    // the about box.
    QString WhereMesurane() const;
    // Whether a Mesurane program is known (found or chosen).
    bool Found() const;
    // Forgets the user's choice (a program that did not answer as
    // Mesurane): the settings no longer name it, and the search is made
    // again without it. Returns the path forgotten.
    QString ForgetChoice();
    // Where the program dialog opens: the folder of the Mesurane in use
    // when it exists, else Program Files, else the home folder.
    QString ChoiceFolder() const;
    // Why the last transfer failed, when there is more to say than the
    // outcome's own detail (no channel folder, Wine missing); else empty.
    const QString& FailureDetail() const { return m_failureDetail; }

private:
    void LocateOnceInWine(const QDeadlineTimer& budget);

    LinkPlace m_place;
    QString m_executable;
    bool m_wineSearched = false;
    QString m_failureDetail;
};

}  // namespace eph
