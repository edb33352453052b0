#!/usr/bin/env bash
# Sets up, builds and runs every test: once in an optimised build, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then again under ThreadSanitizer, then the
# two fuzz targets for a minute, side by side. Prints how long each stage took.
set -euo pipefail
cd "$(dirname "$0")"

stage_start=$SECONDS
# Ends a stage: prints its name and the seconds since the previous stage ended.
stage_done() {
    echo "== $1: $((SECONDS - stage_start)) s"
    stage_start=$SECONDS
}

./scripts/install-deps.sh
jobs=$(nproc)
stage_done "dependencies"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
stage_done "optimised build and tests"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZAZURO_SANITIZE=ON -DZAZURO_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
stage_done "AddressSanitizer and UndefinedBehaviorSanitizer"

# ThreadSanitizer, with GCC, optimised with debug information: the reports still name each
# inlined frame by file and line. The first report ends the process that made it with a failing
# status (halt_on_error), so it fails its test; the binaries that the test scripts start inherit
# TSAN_OPTIONS. GCC 12's runtime can crash at start on a kernel that randomises more address
# bits than it expects (vm.mmap_rnd_bits above 28), so everything that runs instrumented code,
# the build too (it runs the test binaries to list their tests), runs with address
# randomisation off.
no_aslr=(setarch "$(uname -m)" -R)
CC=gcc CXX=g++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAZURO_TSAN=ON -DZAZURO_BUILD_BENCH=OFF
"${no_aslr[@]}" cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan.supp" \
    "${no_aslr[@]}" ctest --test-dir build-tsan --output-on-failure -j"$jobs"
stage_done "ThreadSanitizer"

# State blocks and settings files of any content, for a minute under AddressSanitizer: through
# the engine, and through the framework's readers.
./scripts/fuzz.sh 60
stage_done "fuzz"
