#!/usr/bin/env bash
# Judges settings files one by one as state_fuzzer does (read the kits, load one, save one,
# delete one; see tests/fuzz/StateFuzzer.cpp), with a fuzz build already made by
# scripts/fuzz.sh. Each file is run as an input of its own, the first byte put in front of it:
#   scripts/fuzz-file.sh [--load N] [--delete N] FILE...
# N is the user-kit menu item picked (0 dismisses the menu; default: load 1, delete 2).
# Prints "ok" or the broken check for each file, and fails when any file breaks one.
set -euo pipefail

dir=${ZAZURO_FUZZ_BUILD:-build-fuzz}
fuzzer="$(cd "$(dirname "$0")/.." && pwd)/$dir/state_fuzzer"
load=1
delete=2

while [ $# -gt 0 ]; do
    case "$1" in
        --load) load=$2; shift 2 ;;
        --delete) delete=$2; shift 2 ;;
        *) break ;;
    esac
done

[ $# -gt 0 ] || { echo "usage: $0 [--load N] [--delete N] FILE..." >&2; exit 2; }
[ -x "$fuzzer" ] || { echo "FAIL: no $fuzzer: run scripts/fuzz.sh first" >&2; exit 1; }
[ "$load" -ge 0 ] && [ "$load" -le 11 ] && [ "$delete" -ge 0 ] && [ "$delete" -le 10 ] || {
    echo "FAIL: --load takes 0 to 11, --delete 0 to 10" >&2
    exit 2
}

root="$(cd "$(dirname "$0")/.." && pwd)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:max_malloc_fill_size=2147483647:malloc_fill_byte=190}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/support/lsan.supp:print_suppressions=0}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=$(printf '\\%03o' $((1 + 2 * (load + 12 * delete))))
failed=0

for file in "$@"; do
    { printf "$first"; cat "$file"; } > "$work/input"

    if "$fuzzer" "$work/input" > "$work/log" 2>&1; then
        echo "ok      $file"
    else
        echo "broken  $file: $(grep -m1 -E '^broken:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)' "$work/log" || tail -n 1 "$work/log")"
        failed=1
    fi
done

exit "$failed"
