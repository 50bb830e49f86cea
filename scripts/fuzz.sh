#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a few seconds from its seed corpus in fuzz/corpus; a crash fails the script and
# leaves its input in build/fuzz. Usage: scripts/fuzz.sh [seconds per target, default 5]; the build
# takes PALLEROKAMU_JOBS jobs (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
seconds=${1:-5}
build=build/fuzz
start=$SECONDS
build_tree "$build" cmake -S fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DPALLEROKAMU_WERROR=ON "${unity[@]}"
echo "time: $build $((SECONDS - start)) s"
for target in utf8_keys key_sequences text_file_read text_file_append record_parse; do
    corpus=$(mktemp -d)  # what a run finds stays out of the committed seeds
    cp fuzz/corpus/"$target"/* "$corpus"/
    log="$build/$target.log"
    if ! (cd "$build" && "./fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" >"$target.log" 2>&1); then
        tail -n 40 "$log"
        echo "fuzz_$target: crashed (input and log in $build)" >&2
        rm -rf "$corpus"
        exit 1
    fi
    rm -rf "$corpus"
    echo "fuzz_$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no crash"
done
