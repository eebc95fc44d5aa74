#!/bin/sh
# The SHA-256 of a 3,000-frame capture through every phase of the show
# (opening page, aquarium, Esc at frame 1500, closing page, credits, the DOS
# prompt), raw and rendered. A change that is not meant to change the show
# leaves this line as it was.
#   tools/check/capture_hash.sh [BINARY]   (default: build/fishtank)
set -eu
bin=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build/fishtank}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
# Whatever the settings file of whoever runs it says.
export XDG_CONFIG_HOME="$dir/no-settings"
"$bin" --headless --frames 3000 --key esc@1500 --dos-output screen \
  --capture-dir "$dir" --capture both
cd "$dir"
printf '%s files, ' "$(find . -type f | wc -l)"
find . -type f | sort | xargs cat | sha256sum | cut -d' ' -f1
