/*
 * Runs the program's own service over DDE, through a DdeService member that lives as long as the
 * returned object. Topics are accepted by the shared IsOwnTopic rule, and onCommand is handed over
 * as it is.
 */
#include "transfer/link/own_service.h"

#include "transfer/link/dde_channel.h"

namespace eph {

namespace {

class DdeOwnService : public OwnService {
public:
    DdeOwnService(const LinkPlace& place, std::function<bool(const QString&)> isWindowTitle,
                  std::function<void()> onCommand)
        : m_service(
              place.ownService, [isWindowTitle](const QString& topic) { return IsOwnTopic(topic, isWindowTitle); },
              std::move(onCommand))
    {
        // Registration is attempted while the member is constructed, so its result can be read
        // here already.
        if (!m_service.Registered())
            m_error = QStringLiteral("Le service DDE %1 n'a pas pu être déclaré.").arg(place.ownService);
    }

private:
    DdeService m_service;
};

}  // namespace

std::unique_ptr<OwnService> StartOwnService(const LinkPlace& place, std::function<bool(const QString&)> isWindowTitle,
                                            std::function<void()> onCommand)
{
    return std::make_unique<DdeOwnService>(place, std::move(isWindowTitle), std::move(onCommand));
}

}  // namespace eph
