#pragma once
// Temporary places for the link: a settings store, a Program Files folder,
// the program's own folder and a channel folder, all inside one temporary
// folder that the test owns.

#include "transfer/link/link_place.h"
#include "transfer/link/platform.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace eph::test {

// A Linux path as Wine sees it: drive Z: is the root.
inline QString WindowsPathOf(const QString& unixPath)
{
    return QStringLiteral("Z:") + QDir::cleanPath(QFileInfo(unixPath).absoluteFilePath()).replace(u'/', u'\\');
}

// An empty file at this path.
inline void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

struct TempLink {
    QTemporaryDir dir;
    QString channel = dir.filePath(QStringLiteral("dde"));
    QString programFiles = dir.filePath(QStringLiteral("Program Files"));
    QString ownFolder = dir.filePath(QStringLiteral("bin"));
    QString settingsFile = dir.filePath(QStringLiteral("registre.ini"));
    std::unique_ptr<QSettings> settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);

    TempLink()
    {
        QDir().mkpath(channel);
        ::chmod(QFile::encodeName(channel).constData(), 0700);
        QDir().mkpath(programFiles);
        QDir().mkpath(ownFolder);
    }

    // Mesurane's marker in this channel folder.
    std::function<bool()> Running() const
    {
        return [folder = channel] { return MesuraneRunning(folder); };
    }

    LinkPlace Place(const QString& ownService = QStringLiteral("ephemerides-test")) const
    {
        LinkPlace place;
        place.settings = settings.get();
        place.programFiles = programFiles;
        place.ownFolder = ownFolder;
        place.channelFolder = channel;
        place.ownService = ownService;
        return place;
    }
};

}  // namespace eph::test
