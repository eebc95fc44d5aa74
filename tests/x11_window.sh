# The X helpers of the window tests that compare windows' pixels
# (tests/windows, tests/cross), sourced by them. They keep their files in
# $work, and the X server's process id in $xvfb for the caller to end.
# shellcheck shell=sh disable=SC2154 # work is the caller's

# An X display of our own, for the windows.
start_display() {
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      xdpyinfo > /dev/null 2>&1 && return 0
      sleep 0.1
    done
    kill "$xvfb"
    xvfb=""
  done
  echo "${0##*/}: cannot start Xvfb" >&2
  exit 2
}

# The id of the visible window of class CLASS (Wine names it after the
# program), waited for; fails when none appears.
window_of_class() {
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --classname "^$1\$" 2> /dev/null | head -1)
    [ -n "$id" ] && echo "$id" && return 0
    sleep 0.1
  done
  return 1
}

# Waits until FILE says "paused at frame N".
paused_at() {
  for _ in $(seq 600); do
    grep -q "paused at frame $2" "$1" && return 0
    sleep 0.1
  done
  return 1
}

# The window's pixels as the X server shows them, as raw RGB in FILE.
window_pixels() {
  geometry=$(xwininfo -id "$1" | sed -n 's/^ *-geometry //p')
  size=${geometry%%+*}
  place=${geometry#*+}
  xwd -root -silent > "$work/screen.xwd"
  ffmpeg -loglevel error -y -i "$work/screen.xwd" \
    -vf "crop=${size%x*}:${size#*x}:${place%+*}:${place#*+}" -f rawvideo -pix_fmt rgb24 "$2"
}

# The pixels of window ID into FILE once they hold still: a second look
# that agrees with the first finds them drawn.
still_pixels() {
  window_pixels "$1" "$2"
  for _ in $(seq 20); do
    sleep 0.1
    window_pixels "$1" "$2.again"
    cmp -s "$2" "$2.again" && break
    mv "$2.again" "$2"
  done
}

# The pixels of the window of PROGRAM... (of class CLASS) paused at frame
# 700 at 640x480, into FILE; once F1 has put the keys on the picture, into
# FILE.keys, and once F1 again has taken them down, into FILE.gone; the
# program's output in FILE.out.
paused_window() {
  class=$1 file=$2
  shift 2
  "$@" --scale 1 --pause-at 700 > "$file.out" 2>&1 &
  pid=$!
  if ! paused_at "$file.out" 700 || ! id=$(window_of_class "$class"); then
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    return 1
  fi
  # The window says "paused" on the picture for 4 seconds: the picture is
  # compared once that has gone.
  sleep 5
  still_pixels "$id" "$file"
  xdotool windowfocus --sync "$id" key F1
  sleep 0.5
  still_pixels "$id" "$file.keys"
  xdotool key F1
  sleep 0.5
  still_pixels "$id" "$file.gone"
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
}
