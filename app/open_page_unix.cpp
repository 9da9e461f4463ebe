#include "app/open_page.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace eph {

bool OpenPageInBrowser(const QUrl& url)
{
#ifdef Q_OS_LINUX
    // xdg-open says within a moment whether a browser took the page (it
    // ends with 3 or 4 when none is found).
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    auto* process = new QProcess;
    QEventLoop loop;
    bool ended = false, started = true;
    QObject::connect(process, &QProcess::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        ended = true;
        started = false;
        loop.quit();
    });
    // It goes when it ends, whenever that is.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
    QTimer::singleShot(kBrowserAnswerMs, &loop, &QEventLoop::quit);
    if (!ended) loop.exec();
    if (!ended) return true;
    if (!started) {
        process->deleteLater();
        return false;
    }
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
#else
    return QDesktopServices::openUrl(url);
#endif
}

}  // namespace eph
