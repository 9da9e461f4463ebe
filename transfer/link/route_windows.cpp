#include "transfer/link/route.h"

#include "transfer/link/dde_channel.h"
#include "transfer/link/platform.h"

namespace eph {

// The DDE conversation itself; the clipboard already holds the document.
Route RouteTo(const QString& executable, const LinkPlace& place, const QString& document)
{
    (void)place;
    (void)document;
    Route route;
    route.channel = std::make_unique<DdeChannel>(executable);
    route.running = [] { return MesuraneRunning(QString()); };
    return route;
}

}  // namespace eph
