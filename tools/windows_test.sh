#!/bin/sh
# The tests of the Windows build (tools/windows.sh), under Wine in a prefix
# made for them and removed after. Each prints "ok: WHAT" or "FAIL: WHAT:
# why"; the exit code is the number of failures.
#   tools/windows_test.sh   (FISHTANK_WINDOWS_BUILD_DIR, default build-windows;
#                            FISHTANK_BINARY, the Linux program, default build/fishtank)
set -eu

PACKAGES="python3"

root_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FISHTANK_WINDOWS_BUILD_DIR:-$root_dir/build-windows}
linux=${FISHTANK_BINARY:-$root_dir/build/fishtank}
exe=$build_dir/fishtank.exe
for f in "$exe" "$linux"; do
  [ -x "$f" ] || {
    echo "windows_test: no $f (tools/windows.sh builds the one, tools/setup.sh the other)" >&2
    exit 2
  }
done
"$root_dir/tools/install_packages.sh" $PACKAGES

work=$(mktemp -d)
. "$root_dir/tools/wine_env.sh"
wine_env "$work/prefix"
wineserver=$(dirname "$(readlink -f "$WINE")")/wineserver
finish() {
  "$wineserver" -k 2> /dev/null || true
  "$wineserver" -w 2> /dev/null || true
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

failures=0
ok() { echo "ok: $1"; }
fail() {
  echo "FAIL: $1: $2"
  failures=$((failures + 1))
}

# The same 3,000 frames through every phase as tools/capture_hash.sh, raw
# and rendered: the pixels are Linux's, the compressed bytes zlib's.
test_capture() {
  mkdir "$work/windows" "$work/linux"
  if ! "$WINE" "$exe" --headless --frames 3000 --key esc@1500 --dos-output screen --capture both \
    --capture-dir "$work/windows" > "$work/capture.out" 2>&1; then
    fail "capture" "fishtank.exe failed: $(tail -1 "$work/capture.out")"
    return
  fi
  "$linux" --headless --frames 3000 --key esc@1500 --dos-output screen --capture both --capture-dir "$work/linux"
  if same=$("$root_dir/tools/same_pixels.py" "$work/windows" "$work/linux"); then
    ok "capture: $same as on Linux"
  else
    fail "capture" "$same"
  fi
  rm -rf "$work/windows" "$work/linux"
}

# Recording is refused in one line, before anything is written.
test_record_refused() {
  code=0
  "$WINE" "$exe" --headless --frames 10 --record "$work/video.mp4" > "$work/record.out" 2>&1 || code=$?
  if [ "$code" -ne 2 ] || [ "$(wc -l < "$work/record.out")" -ne 1 ] || ! grep -q '^fishtank: --record: ' "$work/record.out" ||
    [ -e "$work/video.mp4" ]; then
    fail "record refused" "exit $code, said: $(cat "$work/record.out")"
  else
    ok "record refused: $(cat "$work/record.out")"
  fi
}

test_capture
test_record_refused
exit "$failures"
