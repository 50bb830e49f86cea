#!/usr/bin/env bash
# Builds the browser edition into the build folder given (default build/web): installs emscripten
# and the font when missing (as the set-up does for other packages), configures with emcmake and
# builds. Quiet unless it fails; the page folder is <build>/web/site.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
ensure_packages "${web_packages[@]}"
export NODE_PATH=/usr/share/nodejs  # where Debian's emscripten finds its JavaScript parser
build_tree "${1:-build/web}" emcmake cmake -S . -DPALLEROKAMU_WEB=ON -DPALLEROKAMU_WERROR=ON -DCMAKE_BUILD_TYPE=Release "${unity[@]}"
