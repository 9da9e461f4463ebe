#pragma once
// The services' recent answers, kept in the user's cache folder (a few MB
// at most, the oldest dropped first), for a class whose network fails:
// the same request, or another recent one, can still be read.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace eph {

struct CachedAnswer {
    QUrl url;
    QString title;  // the request's title
    QDateTime when;
    QByteArray body;  // filled by Load
};

class AnswerCache {
public:
    // The folder: the user's cache location unless given (the tests).
    explicit AnswerCache(QString folder = QString(), qint64 maxBytes = 4LL << 20);
    void Store(const QUrl& url, const QString& title, const QByteArray& body);
    // The answers kept, the most recent first (without their bodies).
    QList<CachedAnswer> Recent() const;
    // The answer kept for this address, with its body.
    std::optional<CachedAnswer> Find(const QUrl& url) const;
    std::optional<CachedAnswer> Load(const CachedAnswer& entry) const { return Find(entry.url); }

private:
    QString FileOf(const QUrl& url) const;
    QString m_folder;
    qint64 m_maxBytes;
};

}  // namespace eph
