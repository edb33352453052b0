#!/usr/bin/env bash
# Installs the Debian packages the build, the app, the tests, the fuzz run and the screenshot
# script need; only missing ones. Each group names what it serves, so that a fresh machine
# (with only its own packages) gets everything: nothing may be left to a hand install.
set -euo pipefail

packages=(
    # The build: compilers, CMake, JUCE and the codec libraries CMake asks pkg-config for
    # (flac, vorbis, vorbisenc, vorbisfile, ogg).
    cmake make g++ pkg-config juce-modules-source
    libflac-dev libvorbis-dev libogg-dev
    # The text JUCE draws: it reads /etc/fonts/fonts.conf and picks DejaVu Sans.
    fontconfig-config fonts-dejavu-core
    # Tests and benchmarks.
    libgtest-dev libbenchmark-dev
    # LV2: the host test's LV2 library learns from LV2's core vocabulary (core.lv2 and the
    # other bundles in /usr/lib/lv2) that an instrument is a generator; lv2info checks the bundle,
    # and the description test reads it with lilv's C library.
    lv2-dev lilv-utils liblilv-dev
    # The fuzz targets: clang and its libFuzzer and sanitizer runtimes; pugixml and zlib for
    # the reader that judges the kits of a settings file apart from the product's own (zlib
    # also makes the kit-file tests' compressed files).
    clang libclang-rt-14-dev libpugixml-dev zlib1g-dev
    # Windows under test (scripts/x_session.sh): a virtual display (Xvfb), a window manager,
    # and xdotool to find windows and press on them.
    xvfb openbox xdotool
    # xwininfo, with which the plug-in host test finds the host's window that holds the view.
    x11-utils
    # ImageMagick's import grabs a window: the picture scripts/screenshot.sh writes, and what
    # the standalone session test waits to see on the screen.
    imagemagick
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo > /dev/null 2>&1 || {
        echo "FAIL: these Debian packages are missing: ${missing[*]}" >&2
        echo "Installing them needs root, and this machine has no sudo: run $0 as root, or" >&2
        echo "install sudo (as root: apt-get install sudo) and run it again." >&2
        exit 1
    }
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
