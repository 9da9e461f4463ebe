#pragma once
// Opening a web page in the user's browser, with the system's answer: Qt's
// own opening says yes as soon as the opener starts, even when no browser
// then takes the page. The build picks the file for the platform:
// open_page_unix.cpp (xdg-open) or open_page_windows.cpp (the shell).

#include <QUrl>

namespace eph {

// False when no browser took the page, as far as the system tells within a
// few seconds (the window is still painted meanwhile); a browser slower
// than that counts as found.
bool OpenPageInBrowser(const QUrl& url);
// How long the system's answer is awaited.
inline constexpr int kBrowserAnswerMs = 5000;

}  // namespace eph
