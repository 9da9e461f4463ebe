#pragma once
// The link to Mesurane over DDE, the Windows API's conversation between
// programs: the client that tells Mesurane to load the clipboard, the
// program's own server, Mesurane's running marker (a named semaphore) and
// the registry values that say where Mesurane is. Windows API only, no Qt:
// it is built into the Windows program and, on Linux, cross-built into the
// helper ephemerides-dde.exe that runs under Wine next to Mesurane.

#include <windows.h>

#include <ddeml.h>

#include <functional>
#include <string>

namespace eph::dde {

// One client conversation. Names and commands are ANSI texts, the DDE
// string handles made in the Windows ANSI code page.
class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Ready() const { return m_instance != 0; }

    // Connects to the service on the topic (closing any conversation still
    // open); on failure starts `executable` (minimised, not activated) and
    // connects once more, at once.
    bool Connect(const std::string& service, const std::string& topic, const std::string& executable);
    // A warm advise link on the item, time-out 1000 ms.
    bool Advise(const std::string& item);
    // The item's value, requested once (time-out 1000 ms) and not used.
    bool Request(const std::string& item);
    // The three above as the transfer runs them: connected, a warm advise
    // of `item` (detached when refused) and one request. Without a
    // conversation the item is detached too.
    bool Open(const std::string& service, const std::string& topic, std::string& item, const std::string& executable);
    // Sends the command's bytes and their NUL as an asynchronous execute,
    // then waits (at most `timeoutMs`, messages served) for the answer:
    // true when the server accepted it.
    bool Execute(const std::string& command, DWORD timeoutMs = 1000);
    // Disconnects and releases the string handles.
    void Close();

    // What happened, one line per step, for the helper's --verbose.
    std::string log;

private:
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                      ULONG_PTR data1, ULONG_PTR data2);
    void Release();

    DWORD m_instance = 0;
    HCONV m_conv = nullptr;
    HSZ m_service = nullptr, m_topic = nullptr, m_item = nullptr;
    UINT m_format = CF_TEXT;
};

// The program's own server: the service named `service`, a conversation
// on "ServeurDDE" or on a title that `isTitle` knows, topics compared
// without regard to case. An execute on "ServeurDDE" whose command holds a
// line calls `onCommand`; the text itself is not read.
class Server {
public:
    Server(const std::string& service, std::function<bool(const std::string&)> isTitle,
           std::function<void()> onCommand);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    bool Registered() const { return m_registered; }

private:
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                      ULONG_PTR data1, ULONG_PTR data2);
    DWORD m_instance = 0;
    HSZ m_service = nullptr;
    bool m_registered = false;
    std::function<bool(const std::string&)> m_isTitle;
    std::function<void()> m_onCommand;
};

// Serves this thread's messages (DDE's among them) until `done` holds or
// `timeoutMs` have passed; whether `done` came to hold.
bool ServeMessages(
    DWORD timeoutMs, const std::function<bool()>& done = [] { return false; });

// The text of a string handle of an instance.
std::string Text(DWORD instance, HSZ hsz);

// Whether Mesurane runs: its named semaphore "Mesurane" exists. The
// semaphore is created when absent and released at once, so that a
// Mesurane that quit is never taken to be running.
bool MesuraneRunning();

// The "Path" value of the subkey under HKEY_CURRENT_USER\<key>; empty when
// the key, the subkey or the value is missing. Nothing is created.
std::string RegistryPath(const std::string& key, const std::string& subkey);

// Puts UTF-8 text on the clipboard as Unicode text.
bool PutClipboardText(const std::string& utf8);
// The clipboard's Unicode text, as UTF-8; empty when there is none.
std::string ClipboardText();

}  // namespace eph::dde
