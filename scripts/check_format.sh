#!/usr/bin/env bash
# Fails on any C++ file that the project's clang-format settings would change; tables that keep the
# screen's alignment stand behind "clang-format off" guards.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp')
"$formatter" --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files as clang-format leaves them"
