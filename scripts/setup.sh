# Sourced by ./play and ./test: makes sure the Debian packages that the build (and, for ./test,
# the test bench) needs are installed. As root it installs what is missing; otherwise it prints
# the one apt-get line that is needed and stops.

build_packages=(g++ cmake make pkg-config libncurses-dev libpulse-dev)
test_packages=(googletest libgtest-dev libbenchmark-dev tmux python3 python3-pyte pulseaudio libasound2-plugins
               pulseaudio-utils sox faketime clang-format-14 ncurses-term dpkg-dev file lintian librsvg2-bin
               clang-14 libclang-rt-14-dev clang-tidy-14 devscripts appstream desktop-file-utils
               locales)
# The browser edition: the compiler, the browsers its tests run in, the console font it draws with
# (console-data's VGA 8x16), librsvg's converter for the app's icons, and node with npm for the
# tests (a node from elsewhere brings its npm).
web_packages=(emscripten chromium firefox-esr console-data nodejs librsvg2-bin)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
# The terminal matrix (bench/terminal_matrix.py, not run by ./test): a virtual X server with the
# X fonts of a desktop (xterm draws with them), a window manager, keys and screenshots, the
# thirteen terminals, tmux and screen, and an ssh server.
matrix_packages=(xvfb xfonts-base openbox xdotool x11-utils x11-apps imagemagick dbus dbus-x11 python3-pyte xterm kitty
                 alacritty rxvt-unicode stterm mlterm konsole gnome-terminal xfce4-terminal tilix lxterminal
                 qterminal cool-retro-term tmux screen openssh-client openssh-server)

ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq >&2
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
    else
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}
