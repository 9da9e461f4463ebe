#include "app/open_page.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QWinEventNotifier>

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace eph {

namespace {

// Whether the process is Wine's winebrowser, which ends with an error when
// the desktop has no browser. A browser's own exit code says nothing of the
// sort: Chrome and Edge end with a code of their own when they hand the
// page to a window already open.
bool IsWineBrowser(HANDLE process)
{
    wchar_t image[MAX_PATH];
    DWORD size = MAX_PATH;
    if (!QueryFullProcessImageNameW(process, 0, image, &size)) return false;
    return QString::fromWCharArray(image, static_cast<int>(size))
        .endsWith(QStringLiteral("\\winebrowser.exe"), Qt::CaseInsensitive);
}

}  // namespace

bool OpenPageInBrowser(const QUrl& url)
{
    // The shell runs the program the address's scheme names, or says it
    // knows none. Under Wine that program is winebrowser, which hands the
    // page to the desktop's browser and ends with an error when it finds
    // none: its end is awaited.
    const std::wstring address = url.toString(QUrl::FullyEncoded).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"open";
    info.lpFile = address.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return false;
    if (!info.hProcess) return true;
    DWORD exitCode = 0;
    if (IsWineBrowser(info.hProcess)) {
        QEventLoop loop;
        QWinEventNotifier ended(info.hProcess);
        QObject::connect(&ended, &QWinEventNotifier::activated, &loop, &QEventLoop::quit);
        QTimer::singleShot(kBrowserAnswerMs, &loop, &QEventLoop::quit);
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) loop.exec();
        GetExitCodeProcess(info.hProcess, &exitCode);
    }
    CloseHandle(info.hProcess);
    // Still running: the browser it started is at work.
    return exitCode == 0 || exitCode == STILL_ACTIVE;
}

}  // namespace eph
