#!/usr/bin/env bash
# Builds the browser edition into the build folder given (default build/web): installs emscripten
# and the font when missing (as the set-up does for other packages), configures with emcmake and
# builds. Quiet unless it fails; the page folder is <build>/web/site.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
ensure_packages "${web_packages[@]}"
build=${1:-build/web}
mkdir -p "$build"
export NODE_PATH=/usr/share/nodejs  # where Debian's emscripten finds its JavaScript parser
if ! { emcmake cmake -S . -B "$build" -DPALLEROKAMU_WEB=ON -DPALLEROKAMU_WERROR=ON -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j "$(nproc)"; } >"$build/build.log" 2>&1; then
    cat "$build/build.log" >&2
    echo "pallerokamu: the browser edition did not build (log above, and in $build/build.log)" >&2
    exit 1
fi
