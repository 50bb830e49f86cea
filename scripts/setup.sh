# Sourced by ./play, ./test and the build scripts: the Debian packages that the build, the tests
# (test_libraries and test) and the browser edition need (the lists in scripts/packages/, one
# package a line), made sure of with ensure_packages: as root it installs what is missing;
# otherwise it prints the one apt-get line that is needed and stops. build_tree configures and
# builds one build folder.

setup_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_tree=$(cd "$setup_dir/.." && pwd)
packages() { sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$setup_dir/packages/$1"; }
mapfile -t build_packages < <(packages build)
mapfile -t test_libraries < <(packages test_libraries)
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
    local missing=() pkg installed log
    # One look at dpkg's database for all of them: a look for each would take longer than the
    # game's start.
    # (dpkg-query fails when any of them is unknown to it: that is what the look is for.)
    installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null | sed -n 's/ install ok installed$//p' || true)
    for pkg in "$@"; do
        grep -qxF -- "$pkg" <<<"$installed" || missing+=("$pkg")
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

# A unity build: each target's sources compiled as one file, so that the headers they share are
# read and their templates made once a target, not once a source (./test's trees, the browser
# edition, the fuzz targets, clang-tidy). Names private to a source (an anonymous namespace, a
# static) must then differ across its target's sources: the compiler says which two meet.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0)

# PALLEROKAMU_JOBS sets how many compilers and tests run at once (default: one a processor).
jobs=${PALLEROKAMU_JOBS:-$(nproc)}

# build_tree FOLDER CONFIGURE-COMMAND...: configures FOLDER with the command given (cmake, or
# emcmake cmake, with its -S and options) and builds it; quiet unless it fails, and the log stays
# in FOLDER/build.log. The configure step runs only when FOLDER has none, the command differs from
# the last one, or a CMake file of the tree changed since; the build only when a file of the tree
# changed since the last build (cmake's own look over an up-to-date tree takes longer than the
# game's start).
build_tree() {
    local build=$1
    shift
    mkdir -p "$build"
    local configured=$build/.configured-with built=$build/.built command configure=
    command=$(printf '%q ' "$@")
    if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$configured" ] || [ "$(<"$configured")" != "$command" ] ||
        tree_changed_since "$configured" '(' -name CMakeLists.txt -o -path "$source_tree/cmake/*" ')'; then
        configure=yes
    elif [ -f "$built" ] && ! tree_changed_since "$built"; then
        return 0
    fi
    # The marks carry the time a step began: a file changed while it runs is newer, and the next
    # start runs it again.
    : >"$build/build.log"
    touch "$build/.building"
    if [ -n "$configure" ]; then
        rm -f "$configured"
        run_logged "$build" "$@" -B "$build"
        printf '%s' "$command" >"$configured"
        touch -r "$build/.building" "$configured"
    fi
    run_logged "$build" cmake --build "$build" -j "$jobs"
    mv "$build/.building" "$built"
}

# tree_changed_since MARK [FIND-TEST...]: whether a file of the source tree (those FIND-TESTs
# pick) is newer than MARK; build folders, git's own and installed node modules are passed over.
tree_changed_since() {
    local mark=$1
    shift
    [ -n "$(find "$source_tree" '(' -path "$source_tree/build" -o -name .git -o -name node_modules ')' -prune -o \
        -newer "$mark" -type f "$@" -print -quit)" ]
}

run_logged() {
    local build=$1
    shift
    if ! "$@" >>"$build/build.log" 2>&1; then
        cat "$build/build.log" >&2
        echo "pallerokamu: $build did not build (log above, and in $build/build.log)" >&2
        exit 1
    fi
}
