#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every C++ source of the terminal build (its
# tests and benchmarks included); any finding fails. Needs only a configured tree: the include
# roots and compile_commands.json come from the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/tidy}
# Each source as it is written: without the test programs' precompiled GoogleTest header.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
sources="$PWD/(console|core|game|scenes|title|tables|sim|terminal|tests|bench)/"
if ! run-clang-tidy -p "$build" -quiet -j "${PALLEROKAMU_JOBS:-$(nproc)}" "$sources" >"$build/tidy.log" 2>&1; then
    grep -E -A3 '(warning|error): ' "$build/tidy.log" >&2 || tail -n 40 "$build/tidy.log" >&2
    echo "clang-tidy: findings above (whole log in $build/tidy.log)" >&2
    exit 1
fi
echo "clang-tidy: $(grep -c '"file"' "$build/compile_commands.json") sources, no finding"
