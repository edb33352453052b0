#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need; only missing ones.
set -euo pipefail

packages=(
    cmake make g++ pkg-config juce-modules-source    # the build
    libgtest-dev libbenchmark-dev                    # tests and benchmarks
    clang libclang-rt-14-dev                         # the fuzz target
    xvfb xauth openbox xdotool                       # windows under test
    lilv-utils                                       # checks the LV2 bundle
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
