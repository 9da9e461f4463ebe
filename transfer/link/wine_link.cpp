/*
 * Reaches a Windows Mesurane by starting a helper under Wine, one short process per question. The
 * tools are located first; RunHelper then does every start and turns a failed, crashed or overlong
 * run into exit -1, which its callers read as a refusal. No process lives between calls, so
 * WineDdeChannel keeps the service, topic and item itself and hands them all over in Execute. The
 * order is therefore Connect, then Advise or Request, then Execute.
 */
#include "transfer/link/wine_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace eph {

WineTools FindWineTools(const QString& ownFolder)
{
    // A variable set to an empty value counts as unset.
    QString helper = qEnvironmentVariable("EPHEMERIDES_DDE_HELPER");
    if (helper.isEmpty()) helper = QDir(ownFolder).filePath(QStringLiteral("ephemerides-dde.exe"));
    return WineToolsFrom(QStandardPaths::findExecutable(QStringLiteral("wine")), helper);
}

WineTools WineToolsFrom(const QString& wine, const QString& helper)
{
    WineTools tools;
    tools.wine = wine;
    if (QFileInfo(helper).isFile()) tools.helper = QFileInfo(helper).absoluteFilePath();
    // When both are absent, only Wine is reported; the helper's message comes once Wine is found.
    if (tools.wine.isEmpty())
        tools.missing = QStringLiteral(
            "Mesurane est un programme Windows, et Wine n'est pas installé : installer Wine (paquet « wine ») "
            "pour que le programme puisse lui parler.");
    else if (tools.helper.isEmpty())
        tools.missing =
            QStringLiteral(
                "Mesurane est un programme Windows, et l'assistant ephemerides-dde.exe qui lui parle sous Wine est "
                "introuvable (%1) : réinstaller le programme.")
                .arg(QDir::toNativeSeparators(helper));
    return tools;
}

bool IsWindowsProgram(const QString& executable)
{
    // Judged by the ending alone, in either case; the file need not exist.
    return executable.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive);
}

QString UnixPathOf(const QString& windowsPath, const QString& winePrefix)
{
    // A drive letter, a colon and something after them are required, so a network path gives an
    // empty string. With prefix /p, C:\M\a.exe becomes /p/dosdevices/c:/M/a.exe; the letter is
    // lowered because Wine names its links so.
    if (windowsPath.size() < 3 || windowsPath[1] != u':' || !windowsPath[0].isLetter()) return QString();
    QString rest = windowsPath.sliced(2);
    rest.replace(u'\\', u'/');
    return QDir(winePrefix).filePath(QStringLiteral("dosdevices/") + windowsPath[0].toLower() + u':' + rest);
}

HelperRun RunHelper(const WineTools& tools, const QStringList& arguments, int timeoutMs, const QByteArray& input)
{
    HelperRun run;
    if (!tools.Ready()) return run;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Silences Wine's own debug messages on standard error, unless the user has chosen a setting.
    if (!environment.contains(QStringLiteral("WINEDEBUG"))) environment.insert(QStringLiteral("WINEDEBUG"), "-all");
    process.setProcessEnvironment(environment);
    EventWait wait;
    QObject::connect(&process, &QProcess::finished, [&] { wait.Wake(); });
    // A program that fails to start never emits finished; without this the wait would last its
    // full time.
    QObject::connect(&process, &QProcess::errorOccurred, [&] { wait.Wake(); });
    process.start(tools.wine, QStringList{tools.helper} + arguments);
    // Written as the helper reads it, then closed: its end of file.
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    const bool ended = wait.Until([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        // The kill may add up to a second beyond `timeoutMs`.
        process.kill();
        process.waitForFinished(1000);
        return run;
    }
    // After a crash the exit code means nothing, so -1 stays.
    if (process.exitStatus() != QProcess::NormalExit) return run;
    run.exit = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool WinePrefixMade(const QString& winePrefix)
{
    return QFileInfo(QDir(winePrefix).filePath(QStringLiteral("system.reg"))).isFile();
}

bool WineMesuraneRunning(const WineTools& tools, int timeoutMs)
{
    const HelperRun run = RunHelper(tools, {QStringLiteral("running")}, timeoutMs);
    return run.exit == 0 && run.output.trimmed() == u"running";
}

std::optional<QStringList> WineRegistryPaths(const WineTools& tools, const QString& winePrefix, int timeoutMs)
{
    const HelperRun run = RunHelper(tools, {QStringLiteral("registry")}, timeoutMs);
    if (run.exit != 0) return std::nullopt;
    QStringList paths = run.output.split(u'\n');
    // Always three entries, so a place in the list keeps its meaning: missing lines become empty
    // paths, further ones are dropped.
    paths.resize(3);
    for (QString& p : paths)
        p = p.trimmed().isEmpty() ? QString() : UnixPathOf(p.trimmed(), winePrefix);
    return paths;
}

WineDdeChannel::WineDdeChannel(WineTools tools) : m_tools(std::move(tools)) {}

// With 3000 ms left before the deadline a run gets 3000, not 8000.
int WineDdeChannel::HelperTimeout() const { return WithinDeadline(kHelperTimeoutMs, m_deadline); }

bool WineDdeChannel::MesuraneRunning() const
{
    return !m_deadline.hasExpired() && WineMesuraneRunning(m_tools, HelperTimeout());
}

bool WineDdeChannel::Connect(const QString& service, const QString& topic)
{
    // Forgets the former item too, so Advise and Request must come after Connect.
    Disconnect();
    if (m_deadline.hasExpired()) return false;
    const HelperRun run = RunHelper(m_tools, {QStringLiteral("connect"), service, topic}, HelperTimeout());
    m_connected = run.exit == 0;
    if (m_connected) {
        m_service = service;
        m_topic = topic;
    }
    return m_connected;
}

bool WineDdeChannel::Advise(const QString& item)
{
    m_item = item;
    return m_connected;
}

bool WineDdeChannel::Request(const QString& item)
{
    // Shares the field with Advise: the last item named is the one Execute sends.
    m_item = item;
    return m_connected;
}

bool WineDdeChannel::Execute(const QString& command)
{
    if (!m_connected) return false;
    QStringList arguments{QStringLiteral("execute"), m_service, m_topic, m_item, command};
    // The document, byte for byte, on the helper's standard input: no file
    // is left behind, and no folder name need be one Windows can spell.
    if (!m_document.isEmpty()) arguments << QStringLiteral("--clipboard") << QStringLiteral("-");
    if (m_deadline.hasExpired()) return false;
    return RunHelper(m_tools, arguments, HelperTimeout(), m_document.toUtf8()).exit == 0;
}

void WineDdeChannel::Disconnect()
{
    // No process to stop here; clearing the flag is enough to make Execute refuse.
    m_connected = false;
    m_item.clear();
}

}  // namespace eph
