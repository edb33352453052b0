#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and runs each for a bounded
# time (default 60 s each, side by side) on arbitrary state blocks and settings files:
#   state_fuzzer  - through the engine; a read, load, save or delete must keep the bytes of a
#                   settings file an independent reader cannot account for byte by byte, and
#                   the kits of one it can, changed only as the step says
#   reader_fuzzer - the framework's own readers on whatever the product's checks let through,
#                   on a thread with a small stack
# Both start from one seed corpus: the real blocks and files state_fuzzer writes, crafted
# files it adds, and the inputs of faults found before (tests/fuzz/regressions). Fails on
# any crash, leak, hang or broken check, and prints the number of executions of each.
# scripts/fuzz-file.sh judges given settings files with the state_fuzzer this builds.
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
targets=(state_fuzzer reader_fuzzer)

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAZURO_BUILD_FUZZ=ON \
    -DZAZURO_BUILD_TESTS=OFF -DZAZURO_BUILD_BENCH=OFF
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"

rm -rf "$dir/seeds"
ZAZURO_FUZZ_SEEDS="$PWD/$dir/seeds" "$dir/state_fuzzer" > /dev/null

# Every allocation is filled whole with a byte that is not 0 (ASan fills only its first 4 KB
# by default), so that a read of heap the program never wrote, such as text read on past its
# end in search of a terminating 0, is seen. Options are decimal: ASan takes no hex for them.
export ASAN_OPTIONS="detect_leaks=1:max_malloc_fill_size=2147483647:malloc_fill_byte=190"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"

# -max_len leaves room for settings files of several kits with long names, and for files that
# reach the reader's limits on keys, names and nesting, in UTF-8 or in UTF-16 (two bytes a
# character).
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$dir/corpus-$target" "$dir/artifacts-$target"
    "$dir/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
        -dict=tests/fuzz/xml.dict -print_final_stats=1 -artifact_prefix="$dir/artifacts-$target/" \
        "$dir/corpus-$target" "$dir/seeds" tests/fuzz/regressions > "$dir/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "$target:"
        grep -E "stat::(number_of_executed_units|new_units_added)" "$dir/$target.log"
    else
        tail -n 60 "$dir/$target.log"
        echo "FAIL: $target found a fault; the input is in $dir/artifacts-$target/ (crash-*, leak-*, timeout-*)." >&2
        failed=1
    fi
done

exit "$failed"
