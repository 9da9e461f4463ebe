// ephemerides-dde.exe: the DDE side of the link as a command-line helper,
// for a Windows Mesurane that runs under Wine while this program runs on
// Linux. It answers on standard output and by its exit status:
//   0  done (the command was accepted)
//   1  the command was refused, or not answered in time
//   2  no link: the service did not answer
//   3  wrong use
//
//   ephemerides-dde running
//       "running" when Mesurane's semaphore exists, else "absent".
//   ephemerides-dde registry [KEY SUBKEY]
//       The "Path" value under HKEY_CURRENT_USER\KEY\SUBKEY; without
//       arguments, the three places where Mesurane records its path, one
//       per line, in the order they are searched.
//   ephemerides-dde connect SERVICE TOPIC
//       Whether a conversation opens.
//   ephemerides-dde execute SERVICE TOPIC ITEM COMMAND [--clipboard FILE]
//                   [--start EXECUTABLE] [--verbose]
//       One whole transfer conversation: the file's UTF-8 text ("-": the
//       standard input's, read to its end) put on the clipboard, connect (starting EXECUTABLE once if the service does
//       not answer), advise and request ITEM ("" for none), then the
//       command as an asynchronous execute, and disconnect.
//   ephemerides-dde serve SERVICE [--seconds N]
//       The program's own server for N seconds (default 10): "ready", then
//       "focus" each time a command on "ServeurDDE" holds a line.

#include "transfer/link/dde/dde.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

enum Exit { kDone = 0, kRefused = 1, kNoLink = 2, kWrongUse = 3 };

int Usage()
{
    std::fputs(
        "usage: ephemerides-dde running | registry [KEY SUBKEY] | connect SERVICE TOPIC |\n"
        "       execute SERVICE TOPIC ITEM COMMAND [--clipboard FILE] [--start EXECUTABLE] [--verbose] |\n"
        "       serve SERVICE [--seconds N]\n",
        stderr);
    return kWrongUse;
}

// Lines end with LF alone, whatever the run-time library's text mode.
void Say(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Execute(const std::vector<std::string>& args)
{
    if (args.size() < 4) return Usage();
    std::string clipboard, start;
    bool verbose = false;
    for (size_t i = 4; i < args.size(); ++i) {
        if (args[i] == "--clipboard" && i + 1 < args.size())
            clipboard = args[++i];
        else if (args[i] == "--start" && i + 1 < args.size())
            start = args[++i];
        else if (args[i] == "--verbose")
            verbose = true;
        else
            return Usage();
    }
    if (!clipboard.empty()) {
        std::string text;
        if (clipboard == "-") {
            // The bytes as they come: no CR added or taken away.
            _setmode(_fileno(stdin), _O_BINARY);
            char block[65536];
            for (size_t got; (got = std::fread(block, 1, sizeof block, stdin)) > 0;)
                text.append(block, got);
        } else {
            std::ifstream file(clipboard, std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", clipboard.c_str());
                return kWrongUse;
            }
            text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        if (!eph::dde::PutClipboardText(text)) {
            std::fputs("cannot write the clipboard\n", stderr);
            return kNoLink;
        }
    }
    eph::dde::Client client;
    std::string item = args[2];
    int exit = kNoLink;
    if (client.Open(args[0], args[1], item, start)) exit = client.Execute(args[3]) ? kDone : kRefused;
    client.Close();
    if (verbose) std::fputs(client.log.c_str(), stderr);
    Say(exit == kDone ? "accepted" : exit == kRefused ? "refused" : "no link");
    return exit;
}

int Serve(const std::vector<std::string>& args)
{
    if (args.empty()) return Usage();
    DWORD seconds = 10;
    if (args.size() == 3 && args[1] == "--seconds")
        seconds = static_cast<DWORD>(std::strtoul(args[2].c_str(), nullptr, 10));
    else if (args.size() != 1)
        return Usage();
    eph::dde::Server server(args[0], nullptr, [] { Say("focus"); });
    if (!server.Registered()) return kNoLink;
    Say("ready");
    eph::dde::ServeMessages(seconds * 1000);
    return kDone;
}

}  // namespace

int main(int argc, char** argv)
{
    // Plain LF line ends: msvcrt's text mode would write CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "running" && args.empty()) {
        Say(eph::dde::MesuraneRunning() ? "running" : "absent");
        return kDone;
    }
    if (command == "registry" && args.empty()) {
        Say(eph::dde::RegistryPath("Software\\Mesurane", "Mesurane"));
        Say(eph::dde::RegistryPath("Software", "Mesurane"));
        Say(eph::dde::RegistryPath("Software", "Rizazirozudere"));
        return kDone;
    }
    if (command == "registry" && args.size() == 2) {
        Say(eph::dde::RegistryPath(args[0], args[1]));
        return kDone;
    }
    if (command == "connect" && args.size() == 2) {
        eph::dde::Client client;
        std::string item;
        const bool connected = client.Open(args[0], args[1], item, std::string());
        client.Close();
        Say(connected ? "connected" : "no link");
        return connected ? kDone : kNoLink;
    }
    if (command == "execute") return Execute(args);
    if (command == "serve") return Serve(args);
    return Usage();
}
