# The static Qt for 64-bit Windows that the Windows programs are built
# with: an input of the build, like a Debian package, unpacked to
# /opt/qt6-windows the first time it is needed. Sourced after deps.sh.
#   eph_windows_kit    true when the kit is ready; else says why the Windows
#                      part is skipped, and is false
EPH_QT_WINDOWS=/opt/qt6-windows
EPH_WINDOWS_KIT_ARCHIVE="${EPH_WINDOWS_KIT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/../shared/windows/qt6-windows.tar.xz}"
# What building with it needs: the POSIX-threads cross compiler the kit was
# made with, Debian's Qt tools as host tools, Ninja, NSIS for the installer.
EPH_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix qt6-base-dev-tools ninja-build nsis zip wine wine64
                      googletest xvfb xauth xdotool)

eph_windows_kit() {
    if [ ! -x "$EPH_QT_WINDOWS/bin/qt-cmake" ]; then
        if [ ! -f "$EPH_WINDOWS_KIT_ARCHIVE" ]; then
            echo "Partie Windows sautée : le Qt pour Windows ($EPH_WINDOWS_KIT_ARCHIVE) est absent." >&2
            echo "  Le README (« Le programme pour Windows ») dit comment le construire." >&2
            return 1
        fi
        echo "Installation du Qt pour Windows dans $EPH_QT_WINDOWS…" >&2
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" tar -C "$(dirname "$EPH_QT_WINDOWS")" -xJf "$EPH_WINDOWS_KIT_ARCHIVE"
    fi
    eph_install_deps "${EPH_WINDOWS_PACKAGES[@]}"
}

