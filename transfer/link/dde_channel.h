#pragma once
// The link's channel and the program's own service over DDE, for the
// Windows build: thin Qt-facing wrappers of transfer/link/dde/, which holds
// the Windows API calls. Built on Windows only (see CMakeLists.txt); on
// Linux the local channel serves, and a Windows Mesurane under Wine is
// reached through the helper (wine_link.h).

#include "transfer/link/channel.h"

#include <QString>

#include <functional>
#include <memory>

namespace eph {

namespace dde {
class Client;
class Server;
}  // namespace dde

class DdeChannel : public Channel {
public:
    // `executable` is started, minimised, when a first connection fails.
    explicit DdeChannel(QString executable);
    ~DdeChannel() override;

    bool Connect(const QString& service, const QString& topic) override;
    bool Advise(const QString& item) override;
    bool Request(const QString& item) override;
    bool Execute(const QString& command) override;
    void Disconnect() override;

private:
    QString m_executable;
    std::unique_ptr<dde::Client> m_client;
};

// The program's own DDE service: "ServeurDDE" or a window title as topic;
// `onCommand` runs on an execute on "ServeurDDE" that holds a line.
class DdeService {
public:
    DdeService(const QString& service, std::function<bool(const QString&)> isTitle, std::function<void()> onCommand);
    ~DdeService();
    bool Registered() const;

private:
    std::unique_ptr<dde::Server> m_server;
};

}  // namespace eph
