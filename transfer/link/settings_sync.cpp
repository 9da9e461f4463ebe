#include "transfer/link/settings_sync.h"

#include <QFile>
#include <QSaveFile>

namespace eph {

namespace {

// The bytes of a settings file, or nothing when it is not there.
QByteArray Bytes(const QString& path, bool& exists)
{
    QFile file(path);
    exists = file.open(QIODevice::ReadOnly);
    return exists ? file.readAll() : QByteArray();
}

// Puts the old bytes back, whole or not at all.
void Restore(const QString& path, const QByteArray& bytes, bool existed)
{
    if (!existed) {
        QFile::remove(path);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return;
    }
    file.commit();
}

}  // namespace

bool SyncSettings(QSettings& settings)
{
    // The registry (Windows) reports its own failures.
    const bool inFile = settings.format() == QSettings::IniFormat || QFile::exists(settings.fileName());
    if (!inFile || settings.fileName().isEmpty()) {
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
    const QString path = settings.fileName();
    bool existed = false;
    const QByteArray before = Bytes(path, existed);
    settings.sync();
    if (settings.status() != QSettings::NoError) return false;
    // Read back from the disk itself (another QSettings would be served
    // from Qt's cache of the file): Qt writes one line per key under the
    // "[group]" lines, each line ended, so a cut file has fewer.
    bool exists = false;
    const QByteArray after = Bytes(path, exists);
    qsizetype keys = 0;
    for (const QByteArray& line : after.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        keys += !trimmed.isEmpty() && !trimmed.startsWith('[');
    }
    // (settings with no key left may leave no file at all)
    const bool whole = exists ? (after.isEmpty() || after.endsWith('\n')) && keys == settings.allKeys().size()
                              : settings.allKeys().isEmpty();
    if (!whole) Restore(path, before, existed);
    return whole;
}

}  // namespace eph
