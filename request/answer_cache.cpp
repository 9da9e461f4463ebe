// The services' recent answers on disk (request/answer_cache.h): one file
// per answer, named by a hash of its address; its first line says the
// address, the second the title, the third the time, then the answer.

#include "request/answer_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace eph {

namespace {

struct Head {
    CachedAnswer entry;
    qint64 bodyStart = 0;
};

// The cache is the user's alone: its answers hold the observer's site.
constexpr QFileDevice::Permissions kFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// An entry the cache may read: a plain file of at most the size it stores
// (and its three head lines), not a link planted in its place.
bool Readable(const QFileInfo& f, qint64 maxBytes)
{
    return !f.isSymLink() && f.isFile() && f.size() <= maxBytes + 3 * 8192;
}

std::optional<Head> ReadHead(QFile& file)
{
    Head h;
    const QByteArray url = file.readLine(8192).trimmed();
    const QByteArray title = file.readLine(8192).trimmed();
    const QByteArray when = file.readLine(256).trimmed();
    h.entry.url = QUrl::fromEncoded(url);
    h.entry.title = QString::fromUtf8(title);
    h.entry.when = QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate);
    if (!h.entry.url.isValid() || !h.entry.when.isValid()) return std::nullopt;
    h.bodyStart = file.pos();
    return h;
}

}  // namespace

AnswerCache::AnswerCache(QString folder, qint64 maxBytes)
    : m_folder(folder.isEmpty()
                   ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/reponses")
                   : std::move(folder)),
      m_maxBytes(maxBytes)
{
}

QString AnswerCache::FileOf(const QUrl& url) const
{
    const QByteArray hash = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex().left(32);
    return m_folder + u'/' + QString::fromLatin1(hash) + QStringLiteral(".txt");
}

void AnswerCache::Store(const QUrl& url, const QString& title, const QByteArray& body)
{
    if (body.size() > m_maxBytes || !QDir().mkpath(m_folder)) return;
    // The folder is the user's alone, whatever the umask; a folder or an
    // entry that is a link (planted by another) is not written through.
    const QFileInfo folder(m_folder);
    if (folder.isSymLink() || !folder.isDir()) return;
#ifndef Q_OS_WIN
    // (on Windows the user's local application data are the user's alone)
    if (!QFile::setPermissions(m_folder, kFolderPermissions)) return;
#endif
    const QString path = FileOf(url);
    if (QFileInfo(path).isSymLink()) QFile::remove(path);
    // Kept whole or not at all: a full disk leaves the cache as it was.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
#ifndef Q_OS_WIN
    file.setPermissions(kFilePermissions);
#endif
    QString oneLine = title;
    oneLine.replace(u'\n', u' ').replace(u'\r', u' ');
    const QByteArray head = url.toEncoded() + '\n' + oneLine.toUtf8() + '\n' +
                            QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1() + '\n';
    if (file.write(head) != head.size() || file.write(body) != body.size()) {
        file.cancelWriting();
        file.commit();
        return;
    }
    if (!file.commit()) return;
    // The oldest go until the rest fits.
    QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Time);
    qint64 total = 0;
    for (const QFileInfo& f : files) {
        total += f.size();
        if (total > m_maxBytes) QFile::remove(f.filePath());
    }
}

QList<CachedAnswer> AnswerCache::Recent() const
{
    QList<CachedAnswer> out;
    if (QFileInfo(m_folder).isSymLink()) return out;
    for (const QFileInfo& f : QDir(m_folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Time)) {
        if (!Readable(f, m_maxBytes)) continue;
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        if (const std::optional<Head> h = ReadHead(file)) out.append(h->entry);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CachedAnswer& a, const CachedAnswer& b) { return a.when > b.when; });
    return out;
}

std::optional<CachedAnswer> AnswerCache::Find(const QUrl& url) const
{
    if (QFileInfo(m_folder).isSymLink() || !Readable(QFileInfo(FileOf(url)), m_maxBytes)) return std::nullopt;
    QFile file(FileOf(url));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<Head> h = ReadHead(file);
    if (!h || h->entry.url != url) return std::nullopt;
    h->entry.body = file.read(m_maxBytes);
    return h->entry;
}

}  // namespace eph
