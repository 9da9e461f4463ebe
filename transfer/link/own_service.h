#pragma once
// The program's own service, which another program asks to bring the main
// window forward: conversations open on "ServeurDDE" or on the title of
// one of the program's windows; an execute on "ServeurDDE" whose command
// holds a line calls `onCommand` (what the command says is not read).
// CMake picks the file for the platform: own_service_unix.cpp (the local
// channel) or own_service_windows.cpp (DDE).

#include "transfer/link/link_place.h"

#include <QString>

#include <functional>
#include <memory>

namespace eph {

class OwnService {
public:
    virtual ~OwnService() = default;
    // Why the service does not run, in French; empty when it does.
    const QString& Error() const { return m_error; }

protected:
    QString m_error;
};

// `isWindowTitle` says whether a topic is one of the program's window
// titles (topics are compared without regard to case).
std::unique_ptr<OwnService> StartOwnService(const LinkPlace& place, std::function<bool(const QString&)> isWindowTitle,
                                            std::function<void()> onCommand);

// Whether a conversation may open on this topic.
bool IsOwnTopic(const QString& topic, const std::function<bool(const QString&)>& isWindowTitle);
// Whether an execute on this topic may act.
bool IsServerTopic(const QString& topic);

}  // namespace eph
