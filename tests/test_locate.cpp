// Where Mesurane and the channel are: the search for Mesurane's executable
// (the settings, Wine's registry, the install folders), the private channel
// folder, and what a send does without one.

#include "link_support.h"
#include "test_support.h"
#include "transfer/link/channel.h"
#include "transfer/link/local_channel.h"
#include "transfer/link/local_server.h"
#include "transfer/link/locate.h"
#include "transfer/link/mesurane_access.h"
#include "transfer/link/mesurane_link.h"
#include "transfer/link/platform.h"
#include "transfer/link/settings_sync.h"
#include "transfer/link/wait.h"
#include "transfer/link/wine_link.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace eph;
using eph::test::ReadFixture;
using eph::test::ReadIfThere;
using eph::test::TempLink;
using eph::test::Touch;

namespace {

// --- Locating the executable -----------------------------------------------

TEST(LocateMesuraneTest, FirstNonEmptyExistingFileWinsLinksFollowedNothingWritten)
{
    // Both members are functions because the paths depend on a TempLink that exists only once the
    // loop makes one; `expected` runs after the search, on the same TempLink that `prepare`
    // changed.
    struct Case {
        const char* name;
        std::function<void(TempLink&)> prepare;
        std::function<QString(const TempLink&)> expected;
    };
    // The cases append a file name straight to this result and add no separator of their own.
    auto install = [](const TempLink& t) { return DefaultInstallFolder(t.programFiles); };
    auto set = [](TempLink& t, const char* key, const QString& value) { t.settings->setValue(key, value); };
    // The entries call `install` and `set` through reference captures, so both lambdas must stay
    // in scope until the loop below has ended.
    const Case cases[] = {
        {"nothing found: Rizazirozudere.exe in the install folder", [](TempLink&) {},
         [&](const TempLink& t) { return install(t) + "Rizazirozudere.exe"; }},
        {"the first key", [&](TempLink& t) {
             // Both files exist, so only the order of the keys can decide between them.
             Touch(t.dir.filePath("a.exe"));
             Touch(t.dir.filePath("b.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("a.exe"));
             set(t, "Software/Mesurane/Path", t.dir.filePath("b.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("a.exe"); }},
        {"a key naming a missing file is passed over", [&](TempLink& t) {
             // Only b.exe is made: the first key is set but names no file, and the search must go
             // on to the next key instead of stopping there.
             Touch(t.dir.filePath("b.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("missing.exe"));
             set(t, "Software/Mesurane/Path", t.dir.filePath("b.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("b.exe"); }},
        {"the user's own choice comes before Mesurane's keys", [&](TempLink& t) {
             // Both programs exist, so the chosen one can win only by being looked at first.
             Touch(t.dir.filePath("a.exe"));
             Touch(t.dir.filePath("chosen.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("a.exe"));
             set(t, kChosenMesuraneKey, t.dir.filePath("chosen.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("chosen.exe"); }},
        {"a choice whose file is gone is passed over", [&](TempLink& t) {
             Touch(t.dir.filePath("a.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("a.exe"));
             set(t, kChosenMesuraneKey, t.dir.filePath("gone.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("a.exe"); }},
        {"the Rizazirozudere key", [&](TempLink& t) {
             Touch(t.dir.filePath("r.exe"));
             set(t, "Software/Rizazirozudere/Path", t.dir.filePath("r.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("r.exe"); }},
        {"a folder is not a program", [&](TempLink& t) { set(t, "Software/Mesurane/Path", t.dir.path()); },
         [&](const TempLink& t) { return install(t) + "Rizazirozudere.exe"; }},
        {"next to the program", [](TempLink& t) { Touch(QDir(t.ownFolder).filePath("Mesurane.exe")); },
         [](const TempLink& t) { return QDir(t.ownFolder).filePath("Mesurane.exe"); }},
        {"the install folder", [&](TempLink& t) {
             QDir().mkpath(install(t));
             Touch(install(t) + "Mesurane.exe");
         },
         [&](const TempLink& t) { return install(t) + "Mesurane.exe"; }},
        {"a link to the program counts, a broken one does not", [&](TempLink& t) {
             // The broken link sits in the key read first, with a target that is never made, so it
             // has to be skipped. The expected path is link.exe and not real.exe: a link is
             // followed to check that the program exists, but is returned as it was written.
             Touch(t.dir.filePath("real.exe"));
             QFile::link(t.dir.filePath("nowhere.exe"), t.dir.filePath("broken.exe"));
             QFile::link(t.dir.filePath("real.exe"), t.dir.filePath("link.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("broken.exe"));
             set(t, "Software/Mesurane/Path", t.dir.filePath("link.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("link.exe"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh TempLink for each case keeps the keys and files of one case from deciding the
        // next.
        TempLink t;
        c.prepare(t);
        // Pending changes are written out before the snapshot; otherwise the keys set by `prepare`
        // could reach the file later and look like something the search wrote.
        t.settings->sync();
        const QByteArray before = ReadIfThere(t.settingsFile);
        // Kept apart from the contents, so that creating an empty settings file would be noticed
        // too.
        const bool existed = QFileInfo::exists(t.settingsFile);
        EXPECT_EQ(LocateMesurane(t.settings.get(), t.programFiles, t.ownFolder), c.expected(t));
        // Anything the search had set in this QSettings object would still be in memory; this sync
        // would bring it to the file, where the two comparisons see it.
        t.settings->sync();
        EXPECT_EQ(QFileInfo::exists(t.settingsFile), existed);
        EXPECT_EQ(ReadIfThere(t.settingsFile), before);
    }
    // With no settings and no folders the result is the bare program name, with nothing put in
    // front.
    EXPECT_EQ(LocateMesurane(nullptr, QString(), QString()), u"Rizazirozudere.exe");
}

// Wine's registry is read (seconds of Wine) only when it could change what
// is found: it fills the keys the settings leave empty.
TEST(LocateMesuraneTest, WineIsAskedOnlyWhenItsRegistryCouldMatter)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;  // key, file ("" : none)
        bool matters;
    };
    const char* first = "Software/Mesurane/Mesurane/Path";
    const char* second = "Software/Mesurane/Path";
    const char* third = "Software/Rizazirozudere/Path";
    // The answer turns on whether an empty key could still win. With only the second key naming a
    // file, Wine may fill the first, which is read earlier, so it matters. Once the first is set,
    // even to a missing file, Wine has no empty key to fill ahead of the second, and the answer is
    // no. With all three set there is nothing left to fill, although none of them leads to a
    // program.
    const Case cases[] = {
        {"nothing in the settings", {}, true},
        {"the user's choice", {{kChosenMesuraneKey, "m"}}, false},
        {"a choice whose file is gone", {{kChosenMesuraneKey, "gone"}}, true},
        {"the first key", {{first, "m"}}, false},
        {"the second key, the first empty", {{second, "m"}}, true},
        {"the second key after a first naming nothing", {{first, "gone"}, {second, "m"}}, false},
        {"every key set, none found", {{first, "gone"}, {second, "gone"}, {third, "gone"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempLink t;
        // The only file made: a key given "m" names a real file, one given "gone" does not.
        Touch(t.dir.filePath("m"));
        for (const auto& [key, file] : c.keys)
            t.settings->setValue(key, t.dir.filePath(QString::fromUtf8(file)));
        EXPECT_EQ(WineRegistryCanMatter(t.settings.get()), c.matters);
    }
    EXPECT_TRUE(WineRegistryCanMatter(nullptr));
}

TEST(LocateMesuraneTest, ServiceIsRizazirozudereOnlyForMpegInLowerCase)
{
    struct Case {
        const char* path;
        const char* service;
    };
    // The path decides, not the program's name: C:\mpeg\Mesurane.exe gives Rizazirozudere, while
    // /opt/FFMPEG/Rizazirozudere.exe gives Mesurane. The text may be part of a longer folder name,
    // as in ffmpeg. None of these files is made by the test.
    const Case cases[] = {
        {"/opt/ffmpeg/Rizazirozudere.exe", "Rizazirozudere"},
        {"C:\\mpeg\\Mesurane.exe", "Rizazirozudere"},
        {"/opt/FFMPEG/Rizazirozudere.exe", "Mesurane"},
        {"/opt/Mpeg/Mesurane.exe", "Mesurane"},
        {"", "Mesurane"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceNameFor(QString::fromUtf8(c.path)), QString::fromUtf8(c.service)) << c.path;
}

// --- The channel folder and the marker -------------------------------------

TEST(ChannelFolderTest, PrivateFolderOfThisUserOnly)
{
    QTemporaryDir dir;
    // Both variables belong to the whole process, so their values are kept here and put back at
    // the end for the tests that follow.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    QString error;

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    std::optional<QString> folder = ChannelFolder(error);
    ASSERT_TRUE(folder) << error.toStdString();
    EXPECT_EQ(*folder, dir.filePath("dde"));
    // QFile's permission flags use one hexadecimal digit per class, group in 0x0070 and others in
    // 0x0007, so the mask is hexadecimal, unlike the octal modes given to chmod.
    EXPECT_EQ(QFileInfo(*folder).permissions() & 0x0077, 0);  // nothing for group and others

    // Without a runtime folder: <temp>/dde-<uid>, refused when open to others.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString fallback = dir.filePath(QStringLiteral("dde-%1").arg(getuid()));
    // Made beforehand so that ChannelFolder meets an existing folder; the mode is then set
    // explicitly, since the one mkpath leaves depends on the umask.
    QDir().mkpath(fallback);
    ::chmod(QFile::encodeName(fallback).constData(), 0755);
    EXPECT_FALSE(ChannelFolder(error));
    EXPECT_EQ(error, QStringLiteral("Le dossier de communication %1 est ouvert à d'autres utilisateurs.").arg(fallback));
    ::chmod(QFile::encodeName(fallback).constData(), 0700);
    // The folder is accepted only after the test itself has closed it: the refused call did not
    // tighten the mode on its own.
    EXPECT_EQ(ChannelFolder(error), fallback);
    // Giving a folder away takes root. Its mode is still 0700 here, so the owner is the only thing
    // left to refuse, and the message must say so.
    if (getuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        EXPECT_FALSE(ChannelFolder(error));
        EXPECT_EQ(error, QStringLiteral("Le dossier de communication %1 appartient à un autre utilisateur.").arg(fallback));
    }
    // qgetenv gives a null array for a variable that was not set, so such a variable is removed
    // again rather than left set to an empty value.
    runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
}

TEST(MesuraneAccessTest, WithoutAChannelFolderNothingIsLookedForElsewhere)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // An empty current folder makes a stray relative path visible: any file or folder created from
    // a missing channel path would turn up in the listing below.
    QDir::setCurrent(dir.path());
    MesuraneAccess holder(LinkPlace{});
    EXPECT_EQ(holder.EnvoieDonnees(Destination::NewFile, QString()), TransferOutcome::NoLink);
    EXPECT_EQ(holder.FailureDetail(), u"Aucun dossier de communication avec Mesurane.");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // Restored before `dir` goes out of scope, so the process is not left standing in a deleted
    // folder.
    QDir::setCurrent(before);
}
}  // namespace

namespace {

// A program's exit code, -1 when it does not run to its end.
int ExitCodeOf(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // waitForFinished fails both when the program could not start and when ten seconds pass; the
    // exit status then rules out a crash. Since -1 is never 0, a missing mount command leads to
    // the skip as well.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

// The settings written whole or not at all: on a disk that fills up while
// they are written, they stay as they were, and the change is said not
// kept; Qt alone leaves a cut file and reports no error. The disk is a
// small file system of its own (mounting one needs root, as CI runs).
TEST(SettingsTest, ADiskThatFillsUpLeavesTheSettingsAsTheyWere)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disque"));
    ASSERT_TRUE(QDir().mkpath(disk));
    if (ExitCodeOf(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}) != 0)
        GTEST_SKIP() << "no small file system could be mounted (root is needed)";
    // Locals are destroyed in reverse order: the files and settings declared further down are
    // closed first, then the disk is unmounted, and only then does `dir` remove its tree. Moving
    // this above `dir` or below `file` would break that order.
    struct Unmount {
        QString path;
        ~Unmount() { ExitCodeOf(QStringLiteral("umount"), {path}); }
    } unmount{disk};

    const QString path = disk + QStringLiteral("/Mesurane.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        // Forty values of forty characters make a file of a little under 2 KB, enough for a cut to
        // show and small enough for the 64 KB disk.
        for (int k = 0; k < 40; ++k)
            settings.setValue(QStringLiteral("Calculer/cle%1").arg(k), QString(40, u'a'));
        ASSERT_TRUE(SyncSettings(settings));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // the rest of the disk filled
    {
        QFile fill(disk + QStringLiteral("/plein"));
        // Unbuffered, so that each write reports what the disk really took. The loop ends at the
        // first short or failed write, after sixteen blocks of 4096 bytes at most.
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (fill.write(block) == block.size()) {
        }
    }

    bool kept = true;
    {
        // The QSettings destructor also tries to write pending changes, so the scope ends before
        // the file is compared: that late attempt must leave it intact too.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Mesurane/Chemin"), QStringLiteral("/opt/mesurane/Mesurane"));
        kept = SyncSettings(settings);
    }
    EXPECT_FALSE(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reopened by its path, so a file put in place of the old one would be read as well; the bytes
    // must match the earlier snapshot exactly.
    EXPECT_EQ(file.readAll(), before);
    file.close();

    // with room again, the same change is kept
    QFile::remove(disk + QStringLiteral("/plein"));
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Mesurane/Chemin"), QStringLiteral("/opt/mesurane/Mesurane"));
    EXPECT_TRUE(SyncSettings(settings));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The INI format turns the part before the slash into a [Mesurane] section, so the line itself
    // holds only Chemin and its value.
    EXPECT_TRUE(file.readAll().contains("Chemin=/opt/mesurane/Mesurane"));
    file.close();
    // every key forgotten: kept so, not taken for a cut file
    settings.clear();
    EXPECT_TRUE(SyncSettings(settings));
    EXPECT_TRUE(QSettings(path, QSettings::IniFormat).allKeys().isEmpty());
}

}  // namespace
