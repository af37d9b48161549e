#!/usr/bin/env bash
# Plays the game in CONTENT_DIR, or the demo game built into BUILD_DIR/demo_content.
set -euo pipefail
build_dir=${1:-build}
content=${2:-$build_dir/demo_content}
if [ ! -d "$content" ]; then
  echo "play: no content folder at $content" >&2
  exit 1
fi
player="$(cd "$build_dir" && pwd)/veltrane"
cd "$content"
exec "$player"
