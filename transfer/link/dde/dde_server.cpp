#include "transfer/link/dde/dde.h"
#include "transfer/link/topics.h"

namespace eph::dde {

namespace {

// One server per process: the callback finds it here.
Server* gServer = nullptr;

bool SameTopic(const std::string& a, const char* b) { return lstrcmpiA(a.c_str(), b) == 0; }

}  // namespace

HDDEDATA CALLBACK Server::Callback(UINT type, UINT, HCONV, HSZ hsz1, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    if (!gServer) return nullptr;
    switch (type) {
    case XTYP_CONNECT: {
        // hsz1 is the topic; the service was matched by the library.
        const std::string topic = Text(gServer->m_instance, hsz1);
        const bool known = SameTopic(topic, kServerTopic) || (gServer->m_isTitle && gServer->m_isTitle(topic));
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(known ? TRUE : FALSE));
    }
    case XTYP_EXECUTE: {
        if (!SameTopic(Text(gServer->m_instance, hsz1), kServerTopic))
            return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FNOTPROCESSED));
        // A command that holds a line: its first character is not the NUL
        // that ends it, whether the client wrote it in ANSI or in UTF-16.
        BYTE first[1] = {0};
        const DWORD size = DdeGetData(data, first, sizeof first, 0);
        if (size > 0 && first[0] != 0 && gServer->m_onCommand) gServer->m_onCommand();
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FACK));
    }
    default:
        return nullptr;
    }
}

Server::Server(const std::string& service, std::function<bool(const std::string&)> isTitle,
               std::function<void()> onCommand)
    : m_isTitle(std::move(isTitle)), m_onCommand(std::move(onCommand))
{
    if (gServer) return;
    if (DdeInitializeA(&m_instance, Callback,
                       APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_POKES | CBF_FAIL_REQUESTS |
                           CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
                       0) != DMLERR_NO_ERROR) {
        m_instance = 0;
        return;
    }
    gServer = this;
    m_service = DdeCreateStringHandleA(m_instance, service.c_str(), CP_WINANSI);
    m_registered = DdeNameService(m_instance, m_service, nullptr, DNS_REGISTER) != nullptr;
}

Server::~Server()
{
    if (!m_instance) return;
    if (m_registered) DdeNameService(m_instance, m_service, nullptr, DNS_UNREGISTER);
    if (m_service) DdeFreeStringHandle(m_instance, m_service);
    DdeUninitialize(m_instance);
    if (gServer == this) gServer = nullptr;
}

}  // namespace eph::dde
