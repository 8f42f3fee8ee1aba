#!/usr/bin/env bash
# Runs a command on a private desktop as our users have one: its own D-Bus
# session, an X server (Xvfb), the accessibility bus and the metacity window
# manager, in the Italian locale, so that the screen reader the command
# starts speaks Italian. Used by the listening tests, the benchmarks that
# listen to Orca and the test of the installed package.
#
#   tests/listen/session.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { sed -n '2,7p' "$0"; exit 2; }
for tool in orca metacity xvfb-run xdotool dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "session.sh: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  localedef -i it_IT -f UTF-8 it_IT.UTF-8 || { echo "session.sh: cannot make the it_IT.UTF-8 locale" >&2; exit 2; }
fi
export LANG=it_IT.UTF-8 LANGUAGE=it
unset LC_ALL
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  metacity --replace >/dev/null 2>&1 &
  sleep 1
  exec "$@"' _ "$@" 2> >(grep -v -e "fd limit" -e "dbus-daemon" -e SpiRegistry -e "X Error" -e "Major opcode" \
                                -e "Resource id" -e "Serial number" -e XGetInputFocus -e "GLib-CRITICAL" \
                                -e "^$" >&2)
