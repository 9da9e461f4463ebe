/*
 * Runs the program's own service on the local channel: handlers given to LocalServer filter topics
 * when a conversation opens and pass commands on to onCommand. The constructor starts listening,
 * and a failure is left in m_error rather than thrown.
 */
#include "transfer/link/own_service.h"

#include "transfer/link/local_server.h"

namespace eph {

namespace {

class LocalOwnService : public OwnService {
public:
    LocalOwnService(const LinkPlace& place, std::function<bool(const QString&)> isWindowTitle,
                    std::function<void()> onCommand)
        : m_server(LocalServer::Handlers{
              [isWindowTitle](const QString& topic) { return IsOwnTopic(topic, isWindowTitle); }, nullptr, nullptr,
              [onCommand](const QString& topic, const QString& command) {
                  // The execute is answered with true even when it is ignored, on a window title
                  // or with an empty command.
                  if (IsServerTopic(topic) && !command.isEmpty()) onCommand();
                  return true;
              }})
    {
        if (place.channelFolder.isEmpty())
            m_error = place.NoChannelReason();
        else
            m_server.Listen(place.channelFolder, place.ownService, m_error);
    }

private:
    LocalServer m_server;
};

}  // namespace

std::unique_ptr<OwnService> StartOwnService(const LinkPlace& place, std::function<bool(const QString&)> isWindowTitle,
                                            std::function<void()> onCommand)
{
    return std::make_unique<LocalOwnService>(place, std::move(isWindowTitle), std::move(onCommand));
}

}  // namespace eph
