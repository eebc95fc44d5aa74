#!/bin/sh
# The window on a Wayland compositor of its own: `wayland.sh FISHTANK`.
# sway's headless backend (run as an unprivileged user: it is no root's),
# with no GPU, beside an X server of the same size:
#   - a run presents as many frames as the same run on X11;
#   - paused in the aquarium, its picture through the compositor (grim) is
#     the X11 window's, pixel for pixel: sharp, at twice the size;
#   - a Wayland display that cannot be used falls back to X11 and says so.
# Exit 77 (skipped) when a tool is not installed.
set -eu
fishtank=$1
if [ "${FISHTANK_EMULATED:-0}" = 1 ]; then
  echo "SKIP: the compositor starts this machine's programs, and a build for another CPU shows on X11 in its own window test"
  exit 77
fi
python=/usr/bin/python3
for tool in sway swaymsg grim Xvfb xwd xdotool ffmpeg setpriv "$python"; do
  command -v "$tool" > /dev/null || {
    echo "SKIP: $tool is not installed (tools/build/setup.sh installs it)"
    exit 77
  }
done

work=$(mktemp -d)
chmod 755 "$work"
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/sway.log" ] && tail -5 "$work/sway.log" >&2
  exit 1
}
wait_for() {
  for _ in $(seq $(($3 * 10))); do
    grep -q "$2" "$1" 2> /dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The compositor: one output refreshing faster than the show, so that no
# frame waits for a refresh; windows float at their own size, unframed.
runtime=$work/runtime
mkdir -m 700 "$runtime"
printf 'output HEADLESS-1 mode 1280x1024@120Hz\ndefault_border none\ndefault_floating_border none\nfor_window [app_id=".*"] floating enable\n' \
  > "$work/sway.conf"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$runtime"
  as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
$as_user env -i HOME="$work" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 &
pids="$pids $!"
for _ in $(seq 100); do
  socket=$(find "$runtime" -name 'wayland-*' ! -name '*.lock' 2> /dev/null | head -1)
  ipc=$(find "$runtime" -name 'sway-ipc.*' 2> /dev/null | head -1)
  [ -n "$socket" ] && [ -n "$ipc" ] && break
  sleep 0.1
done
[ -n "$socket" ] || fail "sway did not start"
export XDG_RUNTIME_DIR="$runtime" SWAYSOCK="$ipc"
wayland=$(basename "$socket")

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
pids="$pids $!"
wait_for "$work/display" . 30 || fail "Xvfb did not start"
x=":$(cat "$work/display")"

on_wayland() { env -u DISPLAY WAYLAND_DISPLAY="$wayland" "$@"; }
on_x11() { env -u WAYLAND_DISPLAY DISPLAY="$x" "$@"; }

# The same run on both: the frames presented.
presented() { "$@" "$fishtank" --frames 700 --stats 2>&1 | sed -n 's/.* \([0-9]*\) presented.*/\1/p'; }
wl_frames=$(presented on_wayland)
x_frames=$(presented on_x11)
if [ -z "$wl_frames" ] || [ "$wl_frames" -eq 0 ] || [ "$wl_frames" != "$x_frames" ]; then
  fail "presented ${wl_frames:-none} frames on Wayland, ${x_frames:-none} on X11"
fi

# fishtank's window in sway's tree: "fullscreen WIDTHxHEIGHT+X+Y".
placed() {
  swaymsg -t get_tree | "$python" -c '
import json, sys
def walk(n):
    if n.get("app_id") == "fishtank":
        r = n["rect"]
        print(n["fullscreen_mode"], "%dx%d+%d+%d" % (r["width"], r["height"], r["x"], r["y"]))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}
# The pixels of a picture file or an X window dump, cropped to GEOMETRY
# (WxH+X+Y), as raw RGB.
crop() {
  geometry=$(echo "$2" | sed 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\1:\2:\3:\4/')
  ffmpeg -loglevel error -y -i "$1" -vf "crop=$geometry" -f rawvideo -pix_fmt rgb24 "$3"
}

# The X11 window paused in the aquarium, as the reference.
on_x11 "$fishtank" --pause-at 1600 > "$work/x11.out" 2>&1 &
x11=$!
pids="$pids $x11"
wait_for "$work/x11.out" 'paused at frame 1600' 90 || fail "the X11 window did not pause: $(cat "$work/x11.out")"
sleep 5 # the note that it is paused fades from the picture
id=$(DISPLAY=$x xdotool search --onlyvisible --name '^fishtank' | head -1)
x_geometry=$(DISPLAY=$x xwininfo -id "$id" | sed -n 's/^ *-geometry //p')
DISPLAY=$x xwd -root -silent > "$work/x11.xwd"
crop "$work/x11.xwd" "$x_geometry" "$work/x11.rgb"
kill "$x11"

on_wayland "$fishtank" --pause-at 1600 > "$work/wayland.out" 2>&1 &
window=$!
pids="$pids $window"
wait_for "$work/wayland.out" 'paused at frame 1600' 90 || fail "the Wayland window did not pause: $(cat "$work/wayland.out")"
sleep 5
windowed=$(placed)
case $windowed in
  "0 1280x960+"*) ;;
  *) fail "the Wayland window is placed as \"$windowed\", not as a 1280x960 window" ;;
esac
WAYLAND_DISPLAY=$wayland grim "$work/wayland.png"
crop "$work/wayland.png" "${windowed#0 }" "$work/wayland.rgb"
if [ "$(stat -c %s "$work/x11.rgb")" -ne $((1280 * 960 * 3)) ] || ! cmp -s "$work/x11.rgb" "$work/wayland.rgb"; then
  fail "the Wayland window's picture is not the X11 window's"
fi

kill "$window"

# A Wayland display that is not there: X11, said in one line.
out=$(env DISPLAY="$x" WAYLAND_DISPLAY=wayland-none "$fishtank" --frames 35 2>&1) || fail "no fallback to X11: $out"
echo "$out" | grep -q "^fishtank: cannot use the Wayland display \"wayland-none\" named by WAYLAND_DISPLAY.*; showing on the X display \"$x\" instead$" ||
  fail "the fallback said: $out"
echo "on Wayland: $wl_frames frames presented as on X11, the X11 window's picture; fallback to X11 said"
