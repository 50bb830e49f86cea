# Sourced by ./play, ./test and the build scripts: the Debian packages that the build, the tests
# and the browser edition need (the lists in scripts/packages/, one package a line), made sure of
# with ensure_packages: as root it installs what is missing; otherwise it prints the one apt-get
# line that is needed and stops. build_tree configures and builds one build folder.

setup_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
packages() { sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$setup_dir/packages/$1"; }
mapfile -t build_packages < <(packages build)
mapfile -t test_packages < <(packages test)
mapfile -t web_packages < <(packages web)
mapfile -t matrix_packages < <(packages matrix)  # bench/terminal_matrix.py only, not ./test
# A node from elsewhere brings its own npm, which Debian's npm would conflict with.
if command -v npm >/dev/null 2>&1; then
    mapfile -t web_packages < <(printf '%s\n' "${web_packages[@]}" | grep -vx npm)
fi

# No package may stop to ask a question (console-data asks for a keymap): apt and debconf take
# the defaults, here and in the line printed for the user.
apt_install=(env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends)

ensure_packages() {
    local missing=() pkg log
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        # Quiet when it works; when apt or dpkg fails, their errors are shown with what led to each
        # (or the end of what they said). A configuration file changed here is kept, unasked.
        log=$(mktemp)
        if ! { apt-get update -qq && "${apt_install[@]}" -q -o DPkg::Lock::Timeout=600 \
                -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}"; } \
                >"$log" 2>&1; then
            grep -E -B 15 -A 3 '^(E: |dpkg: |Errors were encountered)' "$log" >&2 || tail -n 40 "$log" >&2
            rm -f "$log"
            echo "pallerokamu: the packages did not install (apt's and dpkg's errors above)" >&2
            exit 1
        fi
        rm -f "$log"
    else
        echo "Missing packages. Install them with:" >&2
        if command -v sudo >/dev/null 2>&1; then
            echo "  sudo ${apt_install[*]} ${missing[*]}" >&2
        else
            echo "  as root: ${apt_install[*]} ${missing[*]}" >&2
        fi
        exit 1
    fi
}

# PALLEROKAMU_JOBS sets how many compilers and tests run at once (default: one a processor).
jobs=${PALLEROKAMU_JOBS:-$(nproc)}

# build_tree FOLDER CONFIGURE-COMMAND...: configures FOLDER with the command given (cmake, or
# emcmake cmake, with its -S and options) and builds it; quiet unless it fails, and the log stays
# in FOLDER/build.log.
build_tree() {
    local build=$1
    shift
    mkdir -p "$build"
    if ! { "$@" -B "$build" && cmake --build "$build" -j "$jobs"; } >"$build/build.log" 2>&1; then
        cat "$build/build.log" >&2
        echo "pallerokamu: $build did not build (log above, and in $build/build.log)" >&2
        exit 1
    fi
}
