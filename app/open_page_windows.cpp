#include "app/open_page.h"

#include <QEventLoop>
#include <QTimer>
#include <QWinEventNotifier>

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace eph {

bool OpenPageInBrowser(const QUrl& url)
{
    // The shell runs the program the address's scheme names. A browser
    // already open takes the page through another way and no process comes
    // back; a program that comes back and ends at once with an error found
    // no browser (Wine's winebrowser, on a desktop without one, ends so).
    const std::wstring address = url.toString(QUrl::FullyEncoded).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"open";
    info.lpFile = address.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return false;
    if (!info.hProcess) return true;
    DWORD exitCode = STILL_ACTIVE;
    {
        QEventLoop loop;
        QWinEventNotifier ended(info.hProcess);
        QObject::connect(&ended, &QWinEventNotifier::activated, &loop, &QEventLoop::quit);
        QTimer::singleShot(kBrowserAnswerMs, &loop, &QEventLoop::quit);
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) loop.exec();
        GetExitCodeProcess(info.hProcess, &exitCode);
    }
    CloseHandle(info.hProcess);
    // Still running: a browser, or its launcher, at work.
    return exitCode == STILL_ACTIVE || exitCode == 0;
}

}  // namespace eph
