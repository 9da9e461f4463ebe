# What every script needs first: the Debian packages, by named group,
# installed only when one is missing, and one way to configure and build.
# Sourced by ./run, ./test, .ci/run, bench/run and the scripts/.
#   eph_install GROUP...          the "build" group, then these
#   eph_build DIR [CMAKE_ARG...] [-- TARGET...]
#                                 configures DIR quietly and builds the
#                                 targets (every one when none is given)
#   eph_install_deps PACKAGE...   packages by name (the Windows kit's own)
#   eph_user_build_dir DIR        DIR, or DIR-USER when another user owns DIR

# The packages of a group.
eph_group() {
    case "$1" in
    # The two programs.
    build) echo cmake g++ make qt6-base-dev libgl-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev \
        qt6-translations-l10n qt6-qpa-plugins fonts-crosextra-carlito ca-certificates ;;
    # The helper that reaches a Windows Mesurane under Wine.
    wine-helper) echo g++-mingw-w64-x86-64-win32 ;;
    # Every test: GoogleTest, an X display for the end-to-end ones, Wine and
    # the cross compiler for the DDE side.
    tests) echo libgtest-dev xvfb xauth xclip wine wine64 g++-mingw-w64-x86-64-win32 ;;
    bench) echo libbenchmark-dev time ;;
    # What bench/run measures the converter with: its instructions, and its
    # peer (pandas, reading the same page).
    bench-peers) echo valgrind python3 python3-pandas ;;
    fuzz) echo clang libclang-rt-dev ;;
    format) echo clang-format ;;
    screenshots) echo xvfb xauth imagemagick xdotool ;;
    worst-cases) echo python3 xvfb xauth xdotool ;;
    package) echo dpkg-dev file ;;
    deb-test) echo debootstrap ;;
    *)
        echo "groupe de paquets inconnu : $1" >&2
        return 1
        ;;
    esac
}

eph_install_deps() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installation des paquets manquants (quelques minutes) : ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

eph_install() {
    local packages=() group
    for group in build "$@"; do
        # shellcheck disable=SC2207
        packages+=($(eph_group "$group")) || return 1
    done
    eph_install_deps "${packages[@]}"
}

# The build folder for this user: DIR, or DIR-USER when DIR belongs to
# another user (a first "sudo ./run"), which is said once.
eph_user_build_dir() {
    local dir="$1"
    if [ -e "$dir" ] && { [ ! -w "$dir" ] || { [ -e "$dir/CMakeCache.txt" ] && [ ! -w "$dir/CMakeCache.txt" ]; }; }; then
        echo "Le dossier de compilation $dir appartient à $(stat -c %U "$dir") (une compilation avec sudo ?) :" \
            "celle de $(id -un) se fait dans $dir-$(id -un)." >&2
        dir="$dir-$(id -un)"
    fi
    echo "$dir"
}

eph_build() {
    local dir="$1" args=() targets=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        args+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    targets=("$@")
    # A new folder is configured without the tests unless they are asked
    # for: only ./test needs GoogleTest, Xvfb and Wine.
    if [ ! -f "$dir/CMakeCache.txt" ] && [[ " ${args[*]} " != *" -DEPH_TESTS="* ]]; then
        args+=(-DEPH_TESTS=OFF)
    fi
    cmake -S "$(dirname "${BASH_SOURCE[0]}")/.." -B "$dir" --log-level=WARNING "${args[@]}" >/dev/null
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
    else
        cmake --build "$dir" --parallel "$(nproc)"
    fi
}

# The project's version, as CMakeLists.txt gives it.
eph_version() {
    sed -n 's/^project(Ephemerides .*VERSION \([0-9.]*\)).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt"
}
