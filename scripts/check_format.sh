#!/usr/bin/env bash
# Fails on any C++ file that the project's clang-format settings would change; tables that keep the
# screen's alignment stand behind "clang-format off" guards. The formatter is one clang-format for
# every machine and Debian release: the WebAssembly build pinned in scripts/format/package-lock.json
# (installed there by npm on first use), so bookworm and trixie give the same verdict.
# Usage: scripts/check_format.sh [--fix]   (--fix formats the files in place instead)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run -Werror)
case ${1:-} in
    "") ;;
    --fix) mode=(-i) ;;
    *) echo "usage: scripts/check_format.sh [--fix]" >&2; exit 2 ;;
esac
tools=scripts/format
formatter=$tools/node_modules/.bin/clang-format
if [ ! -x "$formatter" ] || [ "$tools/package-lock.json" -nt "$formatter" ]; then
    npm ci --prefix "$tools" --no-audit --no-fund --loglevel=error >&2
    touch "$formatter"
fi
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp')
"$formatter" "${mode[@]}" "${files[@]}"
if [ "${1:-}" = --fix ]; then
    echo "format: ${#files[@]} files formatted by $("$formatter" --version | grep -o 'clang-format version [0-9.]*')"
else
    echo "format: ${#files[@]} files as clang-format leaves them"
fi
