#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# asking apt only when one of them is missing, so a second run is instant.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libwxgtk3.2-dev libwebkit2gtk-4.0-dev wx3.2-i18n libgtk-3-dev
  libzip-dev libgtest-dev googletest
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-plugins-bad
  nodejs
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  clang libclang-rt-14-dev
  xvfb xauth dbus dbus-x11 at-spi2-core python3-pyatspi xdotool zip unzip
  orca speech-dispatcher-audio-plugins metacity locales
  fonts-dejavu fonts-liberation2 fonts-opendyslexic
  dpkg-dev file desktop-file-utils appstream
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm fetches Speech Rule Engine at build time; some nodejs packages bring it.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installo: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
