/*
 * Hands each channel call to the DDE client or server it owns, with QString text turned into local
 * 8-bit strings on the way in and topics turned back into QString on the way out. Results come
 * back unchanged, and the executable's path goes along with each Connect.
 */
#include "transfer/link/dde_channel.h"

#include "transfer/link/dde/dde.h"

namespace eph {

namespace {
// DDE names and commands travel in the ANSI code page.
std::string Ansi(const QString& text) { return text.toLocal8Bit().toStdString(); }
}  // namespace

DdeChannel::DdeChannel(QString executable)
    : m_executable(std::move(executable)), m_client(std::make_unique<dde::Client>())
{
}

// Defaulted here, not in the header, because unique_ptr needs the complete dde::Client to delete
// it.
DdeChannel::~DdeChannel() = default;

bool DdeChannel::Connect(const QString& service, const QString& topic)
{
    return m_client->Connect(Ansi(service), Ansi(topic), Ansi(m_executable));
}

bool DdeChannel::Advise(const QString& item) { return m_client->Advise(Ansi(item)); }
bool DdeChannel::Request(const QString& item) { return m_client->Request(Ansi(item)); }
bool DdeChannel::Execute(const QString& command) { return m_client->Execute(Ansi(command)); }
void DdeChannel::Disconnect() { m_client->Close(); }

DdeService::DdeService(const QString& service, std::function<bool(const QString&)> isTitle,
                       std::function<void()> onCommand)
    : m_server(std::make_unique<dde::Server>(
          Ansi(service),
          [isTitle = std::move(isTitle)](const std::string& topic) {
              // An empty isTitle answers false for every topic instead of throwing
              // bad_function_call.
              return isTitle && isTitle(QString::fromLocal8Bit(topic.c_str()));
          },
          std::move(onCommand)))
{
}

DdeService::~DdeService() = default;
bool DdeService::Registered() const { return m_server->Registered(); }

}  // namespace eph
