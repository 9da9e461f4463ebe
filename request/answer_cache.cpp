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
    // Kept whole or not at all: a full disk leaves the cache as it was.
    QSaveFile file(FileOf(url));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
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
    for (const QFileInfo& f : QDir(m_folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Time)) {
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
    QFile file(FileOf(url));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<Head> h = ReadHead(file);
    if (!h || h->entry.url != url) return std::nullopt;
    h->entry.body = file.readAll();
    return h->entry;
}

}  // namespace eph
