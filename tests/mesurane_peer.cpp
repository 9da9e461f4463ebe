// mesurane-peer: plays Mesurane on the local channel, for the tests.
//   mesurane-peer [--service NOM] [--refuse-advise] [--refuse-execute] [--silent]
// The service defaults to the program's own name up to the first "." (so a
// link named Mesurane serves "Mesurane"); options may also come from
// MESURANE_PEER_OPTIONS, for a peer that the program under test starts
// itself. It holds the running marker, writes "ready" on standard output
// once it listens, and records in MESURANE_PEER_LOG its pid, every line it
// receives and, on "EXECUTE CLIP|LOAD" or "CLIP|ADD", the clipboard text it
// finds (in the file's ".clipboard" companion).

#include "transfer/link/local_server.h"
#include "transfer/link/platform.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

using namespace eph;

namespace {

void Append(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty()) return;
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write(bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStringList options = QGuiApplication::arguments().mid(1);
    options += qEnvironmentVariable("MESURANE_PEER_OPTIONS").split(u' ', Qt::SkipEmptyParts);
    // The name it was started by, not the file a link leads to.
    QString service = QFileInfo(QFile::decodeName(argv[0])).fileName().section(u'.', 0, 0);
    const qsizetype at = options.indexOf(QStringLiteral("--service"));
    if (at >= 0 && at + 1 < options.size()) service = options.at(at + 1);
    const QString log = qEnvironmentVariable("MESURANE_PEER_LOG");

    QString error;
    const std::optional<QString> folder = ChannelFolder(error);
    if (!folder) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    const MarkerHold marker(*folder);
    Append(log, "pid " + QByteArray::number(QCoreApplication::applicationPid()) + '\n');

    const bool refuseAdvise = options.contains(QStringLiteral("--refuse-advise"));
    const bool refuseExecute = options.contains(QStringLiteral("--refuse-execute"));
    LocalServer server(LocalServer::Handlers{
        [](const QString& topic) { return topic == u"ServeurDDE"; },
        [refuseAdvise](const QString&, const QString& item) { return !refuseAdvise && item == u"ServeurItem"; },
        [](const QString&, const QString&) { return std::optional<QString>(QStringLiteral("prêt")); },
        [refuseExecute, log](const QString&, const QString& command) {
            if (command == u"CLIP|LOAD" || command == u"CLIP|ADD")
                Append(log + QStringLiteral(".clipboard"), QGuiApplication::clipboard()->text().toUtf8());
            return !refuseExecute;
        }});
    server.onLine = [log](const QByteArray& line) { Append(log, line + '\n'); };
    server.silent = options.contains(QStringLiteral("--silent"));
    // Slow answers: --slow MS, or MESURANE_PEER_SLOW_MS for a peer the
    // program starts (without arguments).
    if (const qsizetype slow = options.indexOf(QStringLiteral("--slow")); slow >= 0 && slow + 1 < options.size())
        server.answerDelayMs = options[slow + 1].toInt();
    else
        server.answerDelayMs = qEnvironmentVariableIntValue("MESURANE_PEER_SLOW_MS");
    if (!server.Listen(*folder, service, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    std::puts("ready");
    std::fflush(stdout);
    return QGuiApplication::exec();
}
