#!/usr/bin/env bash
# Installs what is missing, builds the program in build/ and makes its Debian
# package there; prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build
cd "$root/build"
rm -f ravelund_*.deb
cpack -G DEB >cpack.log || { cat cpack.log >&2; exit 1; }
ls "$PWD"/ravelund_*.deb
