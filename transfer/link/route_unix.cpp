#include "transfer/link/route.h"

#include "transfer/link/local_channel.h"
#include "transfer/link/platform.h"

#include <QFileInfo>

namespace eph {

Route RouteTo(const QString& executable, const LinkPlace& place, const QString& document)
{
    Route route;
    // A Windows Mesurane that is there: through Wine and the helper.
    if (IsWindowsProgram(executable) && QFileInfo(executable).isFile()) {
        if (!place.wine.Ready()) {
            route.why = place.wine.missing;
            return route;
        }
        auto wine = std::make_unique<WineDdeChannel>(place.wine);
        wine->SetDocument(document);
        route.running = [channel = wine.get()] { return channel->MesuraneRunning(); };
        route.channel = std::move(wine);
        return route;
    }
    // Without a channel folder there is no one to talk to, and nothing is
    // looked for or written anywhere else.
    if (place.channelFolder.isEmpty()) {
        route.why = place.NoChannelReason();
        return route;
    }
    route.channel = std::make_unique<LocalChannel>(place.channelFolder);
    route.running = [folder = place.channelFolder] { return MesuraneRunning(folder); };
    return route;
}

}  // namespace eph
