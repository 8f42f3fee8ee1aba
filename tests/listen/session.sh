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
for tool in orca metacity xvfb-run xdotool dbus-run-session speech-dispatcher; do
  command -v "$tool" >/dev/null || { echo "session.sh: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  localedef -i it_IT -f UTF-8 it_IT.UTF-8 || { echo "session.sh: cannot make the it_IT.UTF-8 locale" >&2; exit 2; }
fi
export LANG=it_IT.UTF-8 LANGUAGE=it
unset LC_ALL
# One speech service for the desktop, as a user's has: Orca and the program
# speak through it, into libao's null output. Left to start its own, Orca's
# service speaks to a sound card the machine does not have, and blocks Orca
# after a few messages (seen: Orca hung for good after two). Its log, at the
# level that holds every message it is given and every mark it reports, is
# named by SPEECH_LOG for the command to read.
speech=$(mktemp -d)
mkdir -p "$speech/conf/modules" "$speech/home" "$speech/log"
printf '%s\n' 'AudioOutputMethod "libao"' 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' \
  'DefaultModule espeak-ng' 'DefaultLanguage "it"' >"$speech/conf/speechd.conf"
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$speech/conf/modules/"
echo default_driver=null >"$speech/home/.libao"
HOME="$speech/home" speech-dispatcher -s -t 0 -l 5 -L "$speech/log" -c unix_socket -S "$speech/speechd.sock" \
  -C "$speech/conf" >"$speech/output.txt" 2>&1 &
speechd=$!
trap 'kill "$speechd" 2>/dev/null; wait "$speechd" 2>/dev/null; rm -rf "$speech"' EXIT
for _ in $(seq 100); do [ -S "$speech/speechd.sock" ] && break; sleep 0.1; done
export SPEECHD_ADDRESS="unix_socket:$speech/speechd.sock" SPEECH_LOG="$speech/log/speech-dispatcher.log"
status=0
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  metacity --replace >/dev/null 2>&1 &
  sleep 1
  exec "$@"' _ "$@" 2> >(grep -v -e "fd limit" -e "dbus-daemon" -e SpiRegistry -e "X Error" -e "Major opcode" \
                                -e "Resource id" -e "Serial number" -e XGetInputFocus -e "GLib-CRITICAL" \
                                -e "^$" >&2) || status=$?
exit "$status"
