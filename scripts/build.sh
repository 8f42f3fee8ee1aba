#!/usr/bin/env bash
# Configures (once) and builds into the given folder; extra arguments go to cmake.
# Every build is made to be installed under /usr, where the Debian package
# puts it and its desktop entry finds it.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}; shift || true
[ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr "$@" >/dev/null
cmake --build "$dir"
