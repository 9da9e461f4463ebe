# Installs the Debian packages the build needs, only when one is missing.
# Sourced by ./test, ./run, .ci/run and bench/run.

EPH_PACKAGES=(cmake g++ make qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev
              qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-translations-l10n qt6-qpa-plugins fonts-crosextra-carlito
              xvfb xauth xclip
              wine wine64 g++-mingw-w64-x86-64-win32)

eph_install_deps() {
    local missing=() p
    for p in "${EPH_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installation des paquets manquants (quelques minutes) : ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The project's version, as CMakeLists.txt gives it.
eph_version() {
    sed -n 's/^project(Ephemerides .*VERSION \([0-9.]*\)).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt"
}
