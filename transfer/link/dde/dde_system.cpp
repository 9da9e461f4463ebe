/*
 * Gathers the Windows services around the conversation: a message loop with a time limit, the test
 * for a running Mesurane, a registry lookup and clipboard text in both directions. The functions
 * keep no state between calls and close the handles they open. Texts are converted between UTF-8
 * and the clipboard's UTF-16, with a first call to measure and a second to fill.
 */
#include "transfer/link/dde/dde.h"

#include <vector>

namespace eph::dde {

bool ServeMessages(DWORD timeoutMs, const std::function<bool()>& done)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // `done` is tested before the clock, so a condition that already holds gives true even with a
    // time-out of 0.
    for (ULONGLONG now = GetTickCount64(); !done(); now = GetTickCount64()) {
        if (now >= end) return false;
        // Sleeps until a message arrives or the remaining time runs out; the queue is then
        // emptied, because messages may carry the very answer `done` waits for.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

bool MesuraneRunning()
{
    const HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "Mesurane");
    if (!semaphore) return false;
    // Must be read right after the creation, before another call can change the last error.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    // Released at once: the semaphore lives only as long as Mesurane's own
    // handle, so a Mesurane that quit leaves nothing behind.
    CloseHandle(semaphore);
    return existed;
}

std::string RegistryPath(const std::string& key, const std::string& subkey)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::string();
    std::string value;
    DWORD size = 0;
    if (RegGetValueA(handle, subkey.c_str(), "Path", RRF_RT_REG_SZ, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size > 0) {
        // The size counts the ending NUL: a path of 10 characters gives 11, cut back to 10 after
        // the read.
        value.resize(size);
        if (RegGetValueA(handle, subkey.c_str(), "Path", RRF_RT_REG_SZ, nullptr, value.data(), &size) == ERROR_SUCCESS)
            value.resize(size > 0 ? size - 1 : 0);  // without its NUL
        else
            value.clear();
    }
    RegCloseKey(handle);
    return value;
}

namespace {

// The clipboard is busy for a moment while another program reads it.
bool OpenClipboardSoon(HWND owner)
{
    // Twenty attempts 25 ms apart: about half a second before giving up.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(25);
    }
    return false;
}

}  // namespace

bool PutClipboardText(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // A length of 0 is a failure only when there was text to convert; an empty text goes on and
    // puts an empty string on the clipboard.
    if (length < 0 || (length == 0 && !utf8.empty())) return false;
    // The clipboard requires movable global memory; the extra character holds the NUL, which the
    // measured length leaves out.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(length) + 1) * sizeof(wchar_t));
    if (!memory) return false;
    auto* text = static_cast<wchar_t*>(GlobalLock(memory));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text, length);
    text[length] = L'\0';
    GlobalUnlock(memory);
    // A window must own the clipboard for the data to be set: a hidden one
    // of our own, for as long as it takes.
    const HWND owner = CreateWindowExA(0, "STATIC", "ephemerides-dde", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    bool done = false;
    if (OpenClipboardSoon(owner)) {
        // Gives the clipboard to our window as well as emptying it, which SetClipboardData relies
        // on.
        EmptyClipboard();
        done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        CloseClipboard();
    }
    // Once set, the memory belongs to the system and must not be freed here; it is still ours only
    // on failure.
    if (!done) GlobalFree(memory);
    if (owner) DestroyWindow(owner);
    return done;
}

std::string ClipboardText()
{
    std::string utf8;
    if (!OpenClipboardSoon(nullptr)) return utf8;
    // The handle stays the clipboard's: it is not freed, and is read before CloseClipboard.
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
            // The length -1 makes the size count the NUL: 0 is a failure and 1 an empty text,
            // while "é" gives 3, cut back to 2 bytes.
            if (size > 1) {
                utf8.resize(static_cast<size_t>(size));
                WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
                utf8.resize(static_cast<size_t>(size) - 1);
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return utf8;
}

}  // namespace eph::dde
