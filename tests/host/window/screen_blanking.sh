#!/bin/sh
# Whom fishtank asks to keep the display on: `screen_blanking.sh FISHTANK`.
# On a session bus of its own, a stand-in for the desktop's screen-saver
# service (screensaver_service.py) writes down every Inhibit and UnInhibit.
# Drawing as a screensaver (--root, --window-id, --screensaver), fishtank
# must never inhibit; in its own window it inhibits as fishtank while the
# show plays, lets go when it is paused, inhibits again when it goes on, and
# lets go once the program has ended, while the window is still open.
# Exit 77 (skipped) when a tool is not installed.
set -eu
fishtank=$1
here=$(cd "$(dirname "$0")" && pwd)
# Debian's own Python, where python3-dbus and python3-gi are.
python=/usr/bin/python3
for tool in dbus-run-session Xvfb xdotool xwd xclock "$python"; do
  command -v "$tool" > /dev/null || {
    echo "SKIP: $tool is not installed (tools/build/setup.sh installs it)"
    exit 77
  }
done
"$python" -c 'import dbus, gi' 2> /dev/null || {
  echo "SKIP: python3-dbus or python3-gi is not installed (tools/build/setup.sh installs them)"
  exit 77
}

if [ -z "${FISHTANK_PRIVATE_BUS:-}" ]; then
  FISHTANK_PRIVATE_BUS=1 exec dbus-run-session -- sh "$0" "$@"
fi

work=$(mktemp -d)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "the service was told:" >&2
  cat "$work/calls" >&2
  exit 1
}
# Waits until FILE has a line matching PATTERN, for at most SECONDS.
wait_for() {
  for _ in $(seq $(($3 * 10))); do
    grep -q "$2" "$1" 2> /dev/null && return 0
    sleep 0.1
  done
  return 1
}

"$python" "$here/screensaver_service.py" > "$work/calls" 2>&1 &
pids="$pids $!"
wait_for "$work/calls" '^ready$' 30 || fail "the stand-in service did not start"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
pids="$pids $!"
wait_for "$work/display" . 30 || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# Named before it takes clients on a loaded machine: wait until it answers.
for _ in $(seq 100); do
  xdotool getdisplaygeometry > /dev/null 2>&1 && break
  sleep 0.1
done

# Whether WINDOW has come to show more than three pixel values: drawn into.
drawn() {
  for _ in $(seq 300); do
    [ "$(xwd -silent -id "$1" 2> /dev/null | tail -c 200000 | od -An -v -tu1 | tr -s ' ' '\n' | sort -u | wc -l)" -gt 3 ] &&
      return 0
    sleep 0.1
  done
  return 1
}

# The screensaver's modes, each until it has drawn; then ended as a
# screensaver is.
xclock -geometry 320x240+0+0 -update 60 &
pids="$pids $!"
for _ in $(seq 100); do
  clock=$(xdotool search --onlyvisible --class xclock 2> /dev/null | head -1) && [ -n "$clock" ] && break
  sleep 0.1
done
[ -n "${clock:-}" ] || fail "xclock's window did not show"
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
for mode in "--root:$root" "--window-id $clock:$clock" "--screensaver:$root"; do
  # shellcheck disable=SC2086 # the option and its value, one word each
  "$fishtank" ${mode%:*} 2> "$work/saver.err" &
  saver=$!
  drawn "${mode#*:}" || fail "fishtank ${mode%:*} drew nothing: $(cat "$work/saver.err")"
  kill -TERM "$saver"
  wait "$saver" || fail "fishtank ${mode%:*} did not end cleanly: $(cat "$work/saver.err")"
  ! grep -q Inhibit "$work/calls" || fail "fishtank ${mode%:*} asked to keep the display on"
done

# The window, paused at frame 150, then going on, then ended with Esc in
# the aquarium: the show runs to its end and holds its last picture for 5
# seconds (--exit-at-end).
"$fishtank" --pause-at 150 --key esc@1600 --exit-at-end > "$work/window.out" 2>&1 &
window=$!
wait_for "$work/window.out" 'paused at frame 150' 60 || fail "the window did not pause: $(cat "$work/window.out")"
wait_for "$work/calls" '^UnInhibit 1$' 30 || fail "the paused window still keeps the display on"
id=$(xdotool search --onlyvisible --name '^fishtank' | head -1)
xdotool windowfocus "$id"
sleep 0.5
xdotool key p
wait_for "$work/calls" ' -> 2$' 30 || fail "the window going on did not keep the display on again"
wait_for "$work/calls" '^UnInhibit 2$' 120 || fail "the window keeps the display on after the program ended"
kill -0 "$window" 2> /dev/null || fail "the display was let go only as the window closed"
wait "$window" || fail "the window did not end cleanly: $(cat "$work/window.out")"
printf 'ready\nInhibit fishtank Playing the show -> 1\nUnInhibit 1\nInhibit fishtank Playing the show -> 2\nUnInhibit 2\n' \
  > "$work/expected"
cmp -s "$work/expected" "$work/calls" || fail "the calls are not the window's two stretches of playing"
echo "the screensaver's modes never inhibited; the window inhibited as fishtank while playing, and let go paused and at the end"
