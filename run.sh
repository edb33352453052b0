#!/usr/bin/env bash
# Sets up, builds (Release) and opens the standalone app.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZAZURO_BUILD_TESTS=OFF -DZAZURO_BUILD_BENCH=OFF
cmake --build build-release -j"$(nproc)" --target Zazuro72_Standalone
exec ./build-release/Zazuro72_artefacts/Release/Standalone/Zazuro72 "$@"
