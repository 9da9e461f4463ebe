#pragma once
// The way a send reaches the Mesurane that was found, on this system: the
// channel to talk on and how to tell that Mesurane runs. CMake picks the
// file for the platform: route_unix.cpp (the local channel, or Wine and its
// helper for a Windows Mesurane) or route_windows.cpp (DDE).

#include "transfer/link/channel.h"
#include "transfer/link/link_place.h"

#include <QString>

#include <functional>
#include <memory>

namespace eph {

struct Route {
    // None when there is no way: `why` then says what is missing, in French.
    std::unique_ptr<Channel> channel;
    std::function<bool()> running;
    QString why;
};

// `document` is what the clipboard holds: a Mesurane under Wine gets it
// through the helper.
Route RouteTo(const QString& executable, const LinkPlace& place, const QString& document);

}  // namespace eph
