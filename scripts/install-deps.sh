#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent: packages already present are skipped; apt-get update runs at most once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev
  libogg-dev libvorbis-dev
  libfreetype-dev libfontconfig-dev
  fonts-ipafont-gothic  # IPAGothic (ipag.ttf), the suite's font; IPAPGothic (ipagp.ttf): a row of GlyphCacheBuild.CacheUnlikeTheFontDrawingItNowIsRebuiltWithItsReason
  fonts-droid-fallback fontconfig  # a second Japanese font lacking ASCII, and fc-list: FontChoice.IPAGothicOverAPreferredDroidSansFallback
  fonts-dejavu-core  # DejaVu Sans (DejaVuSans.ttf), a font without Japanese: FontChoice.OnlyAFontWithoutJapaneseIsSaidInOneLine and a row of GlyphCacheBuild.CacheUnlikeTheFontDrawingItNowIsRebuiltWithItsReason
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libpng-dev zlib1g-dev
  xvfb xdotool x11-apps x11-utils xfonts-base
  xauth  # only recommended by xvfb: the X cookies of the real-window test whose question no box can show
  gdb  # a real-window test that fails shows where the program's threads stood
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "installing: ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
