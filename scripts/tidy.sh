#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every C++ source of the terminal build (its
# tests and benchmarks included); any finding fails. Needs only a configured tree: the include
# roots and compile_commands.json come from the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/tidy}
source scripts/setup.sh
# Without the test programs' precompiled GoogleTest header, which only GCC reads; each target's
# sources read together, as ./test builds them: the standard library's and GoogleTest's headers,
# which the checks would otherwise walk through again for every source, once a target. A finding
# names the source and line as ever.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON "${unity[@]}" >/dev/null
if ! run-clang-tidy -p "$build" -quiet -j "$jobs" >"$build/tidy.log" 2>&1; then
    grep -E -A3 '(warning|error): ' "$build/tidy.log" >&2 || tail -n 40 "$build/tidy.log" >&2
    echo "clang-tidy: findings above (whole log in $build/tidy.log)" >&2
    exit 1
fi
# The sources read: those a unity file includes, and those compiled alone.
files=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json")
included=$(grep '/Unity/unity_' <<<"$files" | xargs cat | grep -c '^#include' || true)
alone=$(grep -vc '/Unity/unity_' <<<"$files" || true)
echo "clang-tidy: $((included + alone)) sources in $(wc -l <<<"$files") files, no finding"
