#!/bin/sh
# The window of a package for another CPU, run under qemu-user on Xvfb on
# this machine (X11 goes over the socket: no X server of that CPU is
# needed): paused at frame 700, it shows the picture of the window of this
# machine's build pixel for pixel, and so it does with the keys that F1 puts
# on it, which F1 takes down again.
#   tests/cross/window_test.sh DEB SYSROOT [BINARY]
# DEB: the package (tools/build/cross.sh aarch64 makes it); SYSROOT: the
# libraries of its CPU; BINARY: this machine's build (default build/fishtank).
set -eu

PACKAGES="qemu-user xvfb x11-utils x11-apps xdotool ffmpeg"

[ $# -ge 2 ] || {
  echo "usage: tests/cross/window_test.sh DEB SYSROOT [BINARY]" >&2
  exit 2
}
deb=$1 sysroot=$2
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
native=${3:-$root_dir/build/fishtank}
for f in "$deb" "$native"; do
  [ -f "$f" ] || {
    echo "window_test: no $f (tools/build/cross.sh aarch64 makes the one, tools/build/setup.sh the other)" >&2
    exit 2
  }
done
case $(dpkg-deb --field "$deb" Architecture) in
  arm64) qemu="qemu-aarch64" ;;
  armhf) qemu="qemu-arm" ;;
  i386) qemu="qemu-i386" ;;
  s390x) qemu="qemu-s390x" ;;
  *)
    echo "window_test: $deb is for no CPU that this test knows" >&2
    exit 2
    ;;
esac
# shellcheck disable=SC2086 # one word a package
"$root_dir/tools/build/install_packages.sh" $PACKAGES

work=$(mktemp -d)
xvfb=""
finish() {
  [ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null || true
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM
. "$root_dir/tests/x11_window.sh"

dpkg-deb --extract "$deb" "$work/package"
start_display
if ! paused_window fishtank "$work/package.rgb" "$qemu" -L "$sysroot" "$work/package/usr/games/fishtank" ||
  ! paused_window fishtank "$work/native.rgb" "$native"; then
  echo "FAIL: no paused window: $(cat "$work/package.rgb.out" "$work/native.rgb.out" 2> /dev/null)"
  exit 1
fi
if [ "$(stat -c %s "$work/package.rgb")" -ne $((640 * 480 * 3)) ] || ! cmp -s "$work/package.rgb" "$work/native.rgb"; then
  echo "FAIL: frame 700 in the packaged program's window differs from this machine's"
  exit 1
elif cmp -s "$work/package.rgb" "$work/package.rgb.keys" || ! cmp -s "$work/package.rgb.keys" "$work/native.rgb.keys"; then
  echo "FAIL: the keys after F1 are not on the packaged program's picture as on this machine's"
  exit 1
elif ! cmp -s "$work/package.rgb" "$work/package.rgb.gone"; then
  echo "FAIL: F1 again leaves the keys, or traces of them, on the packaged program's picture"
  exit 1
fi
echo "ok: frame 700 in the $(dpkg-deb --field "$deb" Architecture) package's window under $qemu is this machine's window, pixel for pixel, and so are the keys after F1, which F1 takes down"
