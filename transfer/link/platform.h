#pragma once
// What the link needs of the system and Qt does not give: the folder of
// the command channel, the running marker, the peer of a local connection,
// the Program Files folder, and starting a program. CMake picks the file for
// the platform (platform_unix.cpp here).

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace eph {

// The folder holding the services' sockets and Mesurane's marker:
// $XDG_RUNTIME_DIR/dde (created with mode 0700), else <temp>/dde-<uid>,
// refused when it belongs to another user or is open to group or others.
// On refusal, `error` says why in French.
std::optional<QString> ChannelFolder(QString& error);

// Whether Mesurane runs: it holds a lock on <folder>/Mesurane.lock for as
// long as it runs. Asking takes the lock without waiting and releases it at
// once, so a Mesurane that quit is never taken to be running.
bool MesuraneRunning(const QString& channelFolder);

// Holds the marker for the life of the object (what Mesurane does, and the
// test peer). False from Held() when another process holds it.
class MarkerHold {
public:
    explicit MarkerHold(const QString& channelFolder);
    ~MarkerHold();
    MarkerHold(const MarkerHold&) = delete;
    MarkerHold& operator=(const MarkerHold&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Whether the process at the other end of a connected local socket runs as
// this process's user.
bool PeerIsOwnUser(qintptr socketDescriptor);

// The per-user settings store where Mesurane records its path: the
// registry under HKEY_CURRENT_USER on Windows; on Linux the file
// ~/.config/Mesurane/registre.ini, with the same key paths.
std::unique_ptr<QSettings> OpenUserSettings();

// The user's Wine prefix on Linux ($WINEPREFIX, else ~/.wine); empty on
// Windows.
QString WinePrefix();

// The Program Files folder where Windows programs are installed: on Linux,
// that of the user's Wine prefix.
QString ProgramFilesFolder();

// Starts a program by its path, without a shell and without arguments. A
// Windows program (.exe) on Linux is started through wine, when installed.
bool StartProgram(const QString& path);

}  // namespace eph
