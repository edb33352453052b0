#!/usr/bin/env bash
# Builds the libFuzzer target with clang under AddressSanitizer and runs it for a bounded time
# (default 60 s) on arbitrary state blocks and settings files, starting from a seed corpus of
# real ones that the target writes itself and the inputs of faults it found before
# (tests/fuzz/regressions). Fails on any crash, leak or hang it finds, and prints the number
# of executions.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/need.sh
need clang++ clang
# clang names a runtime it lacks without a folder.
[ -f "$(clang++ -print-file-name="libclang_rt.fuzzer-$(uname -m).a")" ] || {
    echo "FAIL: clang's libFuzzer runtime is missing (Debian package libclang-rt-14-dev): run scripts/install-deps.sh" >&2
    exit 1
}

seconds=${1:-60}
dir=${ZAZURO_FUZZ_BUILD:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAZURO_BUILD_FUZZ=ON \
    -DZAZURO_BUILD_TESTS=OFF -DZAZURO_BUILD_BENCH=OFF
cmake --build "$dir" -j"$(nproc)" --target state_fuzzer

rm -rf "$dir/seeds"
ZAZURO_FUZZ_SEEDS="$PWD/$dir/seeds" "$dir/state_fuzzer" > /dev/null
mkdir -p "$dir/corpus"

ASAN_OPTIONS="detect_leaks=1" \
LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0" \
    "$dir/state_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$dir/" "$dir/corpus" "$dir/seeds" tests/fuzz/regressions > "$dir/fuzz.log" 2>&1 || {
    tail -n 60 "$dir/fuzz.log"
    echo "The fuzz target found a fault; the input is in $dir/ (crash-*, leak-*, timeout-*)." >&2
    exit 1
}

grep -E "stat::(number_of_executed_units|new_units_added)" "$dir/fuzz.log"
