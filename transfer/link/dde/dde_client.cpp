/*
 * Runs one DDE conversation from the client side: connecting, with a start of the server's program
 * when nobody answers, then synchronous advise and request transactions, then a command sent
 * asynchronously. The answer to that command comes back through the DDEML callback, which records
 * it in a per-thread state that Execute watches while it serves messages. The calls belong on the
 * thread that built the client, because DDEML ties an instance to its thread. Without an open
 * conversation, advise, request and execute return false.
 */
#include "transfer/link/dde/dde.h"

namespace eph::dde {

namespace {

// DDEML calls back into the instance from the thread that made it; one
// client conversation runs at a time, so the callback finds it here.
thread_local Client* tCurrent = nullptr;

// The answer to the asynchronous execute, delivered by the callback.
struct PendingExecute {
    // Stays 0 until the transaction is sent; the callback ignores a completion whose id differs.
    DWORD id = 0;
    bool done = false;
    bool accepted = false;
};
// Shared by the clients of a thread, so one execute at a time may be waiting.
thread_local PendingExecute tPending;

constexpr DWORD kAdviseTimeoutMs = 1000;
constexpr DWORD kRequestTimeoutMs = 1000;

// Starts the program minimised and not activated, without a shell: the
// path is quoted whole, whatever its length.
bool StartMinimised(const std::string& executable)
{
    // An empty path means there is nothing to start: Connect then gives up after its first
    // attempt.
    if (executable.empty()) return false;
    std::string commandLine = "\"" + executable + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Without this flag, wShowWindow would be ignored.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMINNOACTIVE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    // Closing these handles does not end the new process; it only drops our references to it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

// Asks for the length first, which leaves out the NUL, then reads into one character more: "Date"
// gives 4, a buffer of 5, and a text cut back to 4.
std::string Text(DWORD instance, HSZ hsz)
{
    if (!hsz) return std::string();
    const DWORD size = DdeQueryStringA(instance, hsz, nullptr, 0, CP_WINANSI);
    std::string text(size + 1, '\0');
    DdeQueryStringA(instance, hsz, text.data(), size + 1, CP_WINANSI);
    text.resize(size);
    return text;
}

HDDEDATA CALLBACK Client::Callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR data1, ULONG_PTR)
{
    // For a completed transaction data1 carries its id, and a null data handle means that it
    // failed or was refused.
    if (type == XTYP_XACT_COMPLETE && data1 == tPending.id) {
        tPending.done = true;
        tPending.accepted = data != nullptr;
    }
    return nullptr;
}

Client::Client()
{
    // A zero instance marks the failure: Ready reports it and Connect refuses to go on.
    if (DdeInitializeA(&m_instance, Callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) m_instance = 0;
    tCurrent = this;
}

Client::~Client()
{
    // Must precede DdeUninitialize, since the conversation and the string handles belong to the
    // instance.
    Close();
    if (m_instance) DdeUninitialize(m_instance);
    if (tCurrent == this) tCurrent = nullptr;
}

void Client::Release()
{
    for (HSZ* hsz : {&m_service, &m_topic, &m_item}) {
        // Each handle is nulled once freed, so that a second Release frees nothing twice.
        if (*hsz) DdeFreeStringHandle(m_instance, *hsz);
        *hsz = nullptr;
    }
}

bool Client::Connect(const std::string& service, const std::string& topic, const std::string& executable)
{
    Close();
    if (!m_instance) return false;
    m_service = DdeCreateStringHandleA(m_instance, service.c_str(), CP_WINANSI);
    m_topic = DdeCreateStringHandleA(m_instance, topic.c_str(), CP_WINANSI);
    m_conv = DdeConnect(m_instance, m_service, m_topic, nullptr);
    if (!m_conv && StartMinimised(executable)) {
        log += "start " + executable + "\n";
        m_conv = DdeConnect(m_instance, m_service, m_topic, nullptr);
    }
    if (!m_conv) {
        log += "connect refused\n";
        Release();
        return false;
    }
    log += "connect " + service + " " + topic + "\n";
    CONVINFO info{};
    info.cb = sizeof info;
    // Later transactions use the format the server gave for the conversation; when the query fails
    // or reports 0, plain CF_TEXT serves.
    m_format = DdeQueryConvInfo(m_conv, QID_SYNC, &info) && info.wFmt ? info.wFmt : CF_TEXT;
    return true;
}

bool Client::Advise(const std::string& item)
{
    if (!m_conv) return false;
    // Advise and Request share m_item: the handle of the previous call is freed before the new one
    // replaces it.
    if (m_item) DdeFreeStringHandle(m_instance, m_item);
    m_item = DdeCreateStringHandleA(m_instance, item.c_str(), CP_WINANSI);
    // XTYPF_NODATA makes the link warm: the server announces a change without sending the value.
    const bool advised = DdeClientTransaction(nullptr, 0, m_conv, m_item, m_format, XTYP_ADVSTART | XTYPF_NODATA,
                                              kAdviseTimeoutMs, nullptr) != nullptr;
    log += advised ? "advise " + item + "\n" : "advise refused\n";
    return advised;
}

bool Client::Request(const std::string& item)
{
    if (!m_conv) return false;
    if (m_item) DdeFreeStringHandle(m_instance, m_item);
    m_item = DdeCreateStringHandleA(m_instance, item.c_str(), CP_WINANSI);
    const HDDEDATA value =
        DdeClientTransaction(nullptr, 0, m_conv, m_item, m_format, XTYP_REQUEST, kRequestTimeoutMs, nullptr);
    log += value ? "request " + item + "\n" : "request refused\n";
    // The data handle a synchronous request returns is ours to free, even though the value is not
    // read.
    if (value) DdeFreeDataHandle(value);
    return value != nullptr;
}

// True means connected, no more: a refused advise shows only in `item`, which comes back empty,
// and a refused request only in the log.
bool Client::Open(const std::string& service, const std::string& topic, std::string& item,
                  const std::string& executable)
{
    if (!Connect(service, topic, executable)) {
        item.clear();
        return false;
    }
    if (!item.empty() && !Advise(item)) item.clear();
    if (!item.empty()) Request(item);
    return true;
}

bool Client::Execute(const std::string& command, DWORD timeoutMs)
{
    if (!m_conv) return false;
    // Clears the previous command's answer, which would otherwise end the wait below at once.
    tPending = PendingExecute{};
    std::string bytes = command;
    // The NUL is counted in the size sent: a command of 10 characters goes as 11 bytes.
    bytes.push_back('\0');
    DWORD id = 0;
    // Sent last in the conversation: Wine may complete a transaction early
    // with a stray acknowledgement of the one before.
    const HDDEDATA started =
        DdeClientTransaction(reinterpret_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), m_conv, nullptr,
                             m_format, XTYP_EXECUTE, TIMEOUT_ASYNC, &id);
    if (!started) {
        log += "execute not sent\n";
        return false;
    }
    tPending.id = id;
    ServeMessages(timeoutMs, [] { return tPending.done; });
    // After a time-out the transaction is dropped, so that its late answer is not delivered to a
    // later wait.
    if (!tPending.done) DdeAbandonTransaction(m_instance, m_conv, id);
    log += tPending.done ? (tPending.accepted ? "execute accepted\n" : "execute refused\n") : "execute unanswered\n";
    return tPending.done && tPending.accepted;
}

void Client::Close()
{
    // Disconnects before Release frees the names the conversation was opened with. With nothing
    // open, both steps do nothing, so Connect and the destructor may call this at any time.
    if (m_conv) DdeDisconnect(m_conv);
    m_conv = nullptr;
    Release();
}

}  // namespace eph::dde
