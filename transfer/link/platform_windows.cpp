#include "transfer/link/platform.h"

#include "transfer/link/dde/dde.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <shellapi.h>
#include <shlobj.h>

namespace eph {

std::optional<QString> ChannelFolder(QString& error)
{
    // DDE needs no folder: the place is named but not made, so that the
    // program leaves nothing in the user's folders (an uninstall removes
    // everything).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty()) {
        error = QStringLiteral("Aucun dossier de communication avec Mesurane.");
        return std::nullopt;
    }
    return folder;
}

bool MesuraneRunning(const QString&) { return dde::MesuraneRunning(); }

MarkerHold::MarkerHold(const QString&)
{
    const HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "Mesurane");
    if (semaphore && GetLastError() != ERROR_ALREADY_EXISTS)
        m_fd = static_cast<int>(reinterpret_cast<qintptr>(semaphore));
    else if (semaphore)
        CloseHandle(semaphore);
}

MarkerHold::~MarkerHold()
{
    if (m_fd >= 0) CloseHandle(reinterpret_cast<HANDLE>(static_cast<qintptr>(m_fd)));
}

// The local channel is not used on Windows; a peer is never taken on trust.
bool PeerIsOwnUser(qintptr) { return false; }

std::unique_ptr<QSettings> OpenUserSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER"), QSettings::NativeFormat);
}

QString WinePrefix() { return QString(); }

QString ProgramFilesFolder()
{
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return folder;
}

bool StartProgram(const QString& path)
{
    if (path.isEmpty()) return false;
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace eph
