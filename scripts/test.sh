#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, GUI and
# listening tests, the Debian package's checks, then the unit and GUI tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build
(cd "$root/build" && ctest --output-on-failure)
# The Debian package: its files checked, then the program it installs started
# as the desktop starts it, unpacked and once installed.
"$root/scripts/package.sh"
"$root/tests/package/package_test.sh" "$root"/build/ravelund_*.deb
"$root/scripts/build.sh" build-sanitize -DRAVELUND_SANITIZE=ON
(cd "$root/build-sanitize" && ctest --output-on-failure)
# A short run of every fuzz target keeps them building and passing.
"$root/scripts/fuzz.sh" 8
