#!/usr/bin/env bash
# Checks the Debian package as our users get it. Unpacked into a temporary
# folder: its desktop entry and AppStream metadata are valid, and the program,
# started as the desktop entry starts it with an EPUB file, adds the book and
# shows the installed help texts. Then installed with apt-get: the desktop
# offers it for EPUB files, the installed program does the same in a HOME of
# its own, and the package is removed again.
#
#   tests/package/package_test.sh PATH/TO/ravelund_VERSION_ARCH.deb
set -euo pipefail
[ $# -eq 1 ] || { sed -n '2,9p' "$0"; exit 2; }
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if dpkg-query -W -f='${Status}' ravelund 2>/dev/null | grep -q 'install ok installed'; then
  echo "package_test.sh: ravelund is already installed; remove it so that this test may install and remove it" >&2
  exit 1
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/ravelund-package-XXXXXX")
installed=no
cleanup() {
  rm -rf "$root"
  if [ "$installed" = yes ]; then $sudo apt-get remove -y -qq ravelund >/dev/null; fi
}
trap cleanup EXIT

dpkg -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate-tree --no-net "$root"
"$here/../listen/session.sh" /usr/bin/python3 "$here/installed_test.py" "$root"

installed=yes
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb"
# "Apri con": the desktop has learnt from the entry that it opens EPUB files.
entry=$(basename "$(dpkg -L ravelund | grep '^/usr/share/applications/.*\.desktop$')")
grep -q "^application/epub+zip=\(.*;\)\?$entry;" /usr/share/applications/mimeinfo.cache ||
  { echo "package_test.sh: $entry is not offered for EPUB files" >&2; exit 1; }
echo "ok: $entry offered for EPUB files"
"$here/../listen/session.sh" /usr/bin/python3 "$here/installed_test.py" /
