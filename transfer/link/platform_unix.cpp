/*
 * Gives the link its Linux system services: a private channel folder, a running marker, a peer
 * check, settings and Wine paths, and program start. The marker rests on flock: MarkerHold keeps
 * the lock through an open descriptor, and MesuraneRunning learns the state by trying to take the
 * same lock. ChannelFolder accepts a folder only after Private has checked its type, owner and
 * mode.
 */
#include "transfer/link/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace eph {

namespace {

// A folder of ours: this user's, closed to everybody else.
bool Private(const QString& path, QString& error)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link put in place of the folder fails the
    // directory test.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = QStringLiteral("Le dossier de communication %1 n'a pas pu être créé.").arg(path);
        return false;
    }
    if (st.st_uid != getuid()) {
        error = QStringLiteral("Le dossier de communication %1 appartient à un autre utilisateur.").arg(path);
        return false;
    }
    // Any group or other bit refuses the folder: 0750 & 077 leaves 050, while 0700 leaves 0.
    if ((st.st_mode & 077) != 0) {
        error = QStringLiteral("Le dossier de communication %1 est ouvert à d'autres utilisateurs.").arg(path);
        return false;
    }
    return true;
}

QString LockPath(const QString& channelFolder) { return QDir(channelFolder).filePath(QStringLiteral("Mesurane.lock")); }

int OpenLock(const QString& channelFolder)
{
    // The file is created if absent, so asking works before any program held the marker. O_CLOEXEC
    // keeps the descriptor out of started programs, which would otherwise keep the lock alive
    // after this process closed it.
    return ::open(QFile::encodeName(LockPath(channelFolder)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace

std::optional<QString> ChannelFolder(QString& error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without a runtime folder the user id goes into the name, so users sharing the temporary
    // folder don't collide: uid 1000 gets dde-1000.
    const QString folder = !runtime.isEmpty() ? QDir(runtime).filePath(QStringLiteral("dde"))
                                              : QDir(QDir::tempPath()).filePath(QStringLiteral("dde-%1").arg(getuid()));
    // Created closed; an existing one is checked, never loosened or taken.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("Le dossier de communication %1 n'a pas pu être créé.").arg(folder);
        return std::nullopt;
    }
    if (!Private(folder, error)) return std::nullopt;
    return folder;
}

bool MesuraneRunning(const QString& channelFolder)
{
    const int fd = OpenLock(channelFolder);
    if (fd < 0) return false;
    // flock locks belong to each open of the file, so this also sees a MarkerHold of the same
    // process.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) ::flock(fd, LOCK_UN);
    ::close(fd);
    return !free;
}

MarkerHold::MarkerHold(const QString& channelFolder) : m_fd(OpenLock(channelFolder))
{
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        // Held() then answers false, and the destructor does not close the descriptor a second
        // time.
        m_fd = -1;
    }
}

MarkerHold::~MarkerHold()
{
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

bool PeerIsOwnUser(qintptr socketDescriptor)
{
    // The kernel fills in these credentials, not the peer.
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

std::unique_ptr<QSettings> OpenUserSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Mesurane"),
                                       QStringLiteral("registre"));
}

QString WinePrefix()
{
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return prefix.isEmpty() ? QDir::home().filePath(QStringLiteral(".wine")) : prefix;
}

QString ProgramFilesFolder() { return QDir(WinePrefix()).filePath(QStringLiteral("drive_c/Program Files")); }

bool StartProgram(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    if (path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        return !wine.isEmpty() && QProcess::startDetached(wine, {path});
    }
    return QProcess::startDetached(path, {});
}

}  // namespace eph
