// Mesurane for the tests, as a Windows program run under Wine: it holds the
// semaphore "Mesurane", registers a DDE service with the topic
// "ServeurDDE", and logs what it is asked, one line each, to the file given:
//   CONNECT <topic> / ADVISE <item> / REQUEST <item> / EXECUTE <command>
// On "CLIP|LOAD" or "CLIP|ADD" it reads the clipboard's Unicode text,
// writes it, in UTF-8, to <log>.clipboard, then logs CLIPBOARD <bytes>.
//   dde_peer LOG [--service NAME] [--refuse-advise] [--refuse-execute]
//            [--silent] [--seconds N]
// --silent blocks every transaction after the connection (never answers).
// It prints "ready" once it serves, and quits after N seconds (default 30).
// Without arguments (started as Mesurane is, by its path alone) it logs to
// the file DDE_PEER_LOG names.

#include "transfer/link/dde/dde.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Options {
    std::string log;
    std::string service = "Mesurane";
    bool refuseAdvise = false;
    bool refuseExecute = false;
    bool silent = false;
    unsigned seconds = 30;
} gOptions;

DWORD gInstance = 0;

void Log(const std::string& line)
{
    std::ofstream file(gOptions.log, std::ios::binary | std::ios::app);
    file << line << '\n';
}

HDDEDATA Flag(UINT value) { return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(value)); }

HDDEDATA CALLBACK Callback(UINT type, UINT, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    switch (type) {
    case XTYP_CONNECT:
        Log("CONNECT " + eph::dde::Text(gInstance, hsz1));
        return Flag(lstrcmpiA(eph::dde::Text(gInstance, hsz1).c_str(), "ServeurDDE") == 0);
    case XTYP_ADVSTART:
        if (gOptions.silent) return CBR_BLOCK;
        Log("ADVISE " + eph::dde::Text(gInstance, hsz2));
        return Flag(!gOptions.refuseAdvise);
    case XTYP_REQUEST:
        if (gOptions.silent) return CBR_BLOCK;
        Log("REQUEST " + eph::dde::Text(gInstance, hsz2));
        return DdeCreateDataHandle(gInstance, reinterpret_cast<LPBYTE>(const_cast<char*>("")), 1, 0, hsz2, CF_TEXT,
                                   0);
    case XTYP_EXECUTE: {
        if (gOptions.silent) return CBR_BLOCK;
        const DWORD size = DdeGetData(data, nullptr, 0, 0);
        std::string command(size, '\0');
        DdeGetData(data, reinterpret_cast<LPBYTE>(command.data()), size, 0);
        command.resize(command.find('\0') == std::string::npos ? command.size() : command.find('\0'));
        Log("EXECUTE " + command);
        if (command == "CLIP|LOAD" || command == "CLIP|ADD") {
            const std::string text = eph::dde::ClipboardText();
            {
                std::ofstream file(gOptions.log + ".clipboard", std::ios::binary | std::ios::trunc);
                file << text;
            }
            // Written whole: the tests wait for this line.
            Log("CLIPBOARD " + std::to_string(text.size()));
        }
        return Flag(gOptions.refuseExecute ? DDE_FNOTPROCESSED : DDE_FACK);
    }
    default:
        return nullptr;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    // Started by the program as Mesurane is, by its path alone: the log
    // then comes from the environment.
    const char* logFromEnvironment = std::getenv("DDE_PEER_LOG");
    if (argc < 2 && !logFromEnvironment) return 3;
    gOptions.log = argc < 2 ? logFromEnvironment : argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--service" && i + 1 < argc)
            gOptions.service = argv[++i];
        else if (a == "--refuse-advise")
            gOptions.refuseAdvise = true;
        else if (a == "--refuse-execute")
            gOptions.refuseExecute = true;
        else if (a == "--silent")
            gOptions.silent = true;
        else if (a == "--seconds" && i + 1 < argc)
            gOptions.seconds = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else
            return 3;
    }
    // Mesurane's running marker, held while it serves.
    const HANDLE marker = CreateSemaphoreA(nullptr, 0, 1, "Mesurane");
    if (DdeInitializeA(&gInstance, Callback, APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
                       0) != DMLERR_NO_ERROR)
        return 2;
    const HSZ service = DdeCreateStringHandleA(gInstance, gOptions.service.c_str(), CP_WINANSI);
    if (!DdeNameService(gInstance, service, nullptr, DNS_REGISTER)) return 2;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    eph::dde::ServeMessages(gOptions.seconds * 1000);
    DdeNameService(gInstance, service, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(gInstance, service);
    DdeUninitialize(gInstance);
    if (marker) CloseHandle(marker);
    return 0;
}
