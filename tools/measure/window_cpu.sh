#!/bin/sh
# The window's CPU load under Xvfb: the whole process's user and system time
# over a minute of the aquarium, for fishtank at --scale 1 and 2, and for
# window_floor (tools/measure/window_floor.cpp), the least an SDL window of this kind
# costs on the same machine: asleep between frames, handling its events,
# showing a strip of changed pixels through SDL's window surface (which waits
# for the X server after each update: `strip`, the floor the figures are
# given above), and the same strip sent as fishtank's window sends its
# pictures, without that wait (`shm`); then, at each scale, the rectangles
# fishtank's window sends for the show's frames, written and sent and no
# more (`changes`), the same for exactly the pixels that changed (`exact`),
# and fishtank's presenter taking in the show's changes without the machine
# (`present`). The X server's own time over the same
# interval is measured too: it copies what the client sends, so it is part of
# what a window costs. The same for the whole screen: `changes` and
# `present` for a window of the screen's size, beside fishtank --fullscreen
# (openbox runs for these, as fullscreen needs a window manager). Only one
# client runs at a time. The runs alternate, round after round, so that a
# change in the machine's other load falls on all of them alike.
#
#   tools/measure/window_cpu.sh [SECONDS [ROUNDS]]     default: 60 seconds, 2 rounds
#
# FISHTANK_CPU_SCREEN is the X server's screen, WIDTHxHEIGHT (default
# 1920x1080): the size of the fullscreen runs.
# FISHTANK_CPU_BUILD_DIR is the optimised build to use (default build-cpu;
# configured and built when needed). FISHTANK_CPU_COMPARE names another
# fishtank binary (an older build, say), measured in the same rounds beside
# each fishtank run.
# FISHTANK_CPU_RUNS picks runs by name, comma-separated
# ("window_floor strip,fishtank --scale 1"); all of them by default.
set -eu

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
rounds=${2:-2}
build_dir=${FISHTANK_CPU_BUILD_DIR:-$root_dir/build-cpu}
warm_up=12 # the aquarium is on the screen from about 5.6 s

case "$seconds$rounds" in
  *[!0-9]*)
    echo "usage: tools/measure/window_cpu.sh [SECONDS [ROUNDS]]" >&2
    exit 2
    ;;
esac
screen=${FISHTANK_CPU_SCREEN:-1920x1080}
case "${screen%%x*}|${screen#*x}" in
  *[!0-9\|]* | \|* | *\| | 0* | *\|0*)
    echo "window_cpu.sh: FISHTANK_CPU_SCREEN: \"$screen\" is not WIDTHxHEIGHT" >&2
    exit 2
    ;;
esac
# The runs, checked before anything is built or started.
set -- "window_floor sleep" "window_floor events" "window_floor strip" "window_floor shm" \
  "window_floor changes 1" "window_floor exact 1" "window_floor present 1" "fishtank --scale 1" \
  "window_floor changes 2" "window_floor exact 2" "window_floor present 2" "fishtank --scale 2" \
  "window_floor changes $screen" "window_floor present $screen" "fishtank --fullscreen"
if [ -n "${FISHTANK_CPU_RUNS:-}" ]; then
  # Only the runs named, in the order given.
  wanted=$FISHTANK_CPU_RUNS
  all=$(printf '%s\n' "$@")
  set --
  old_ifs=$IFS
  IFS=,
  for run in $wanted; do
    if ! printf '%s\n' "$all" | grep -qxF "$run"; then
      echo "window_cpu.sh: FISHTANK_CPU_RUNS: no run \"$run\" (runs: $(printf '%s\n' "$all" | paste -sd, -))" >&2
      exit 2
    fi
    set -- "$@" "$run"
  done
  IFS=$old_ifs
fi
if [ -n "${FISHTANK_CPU_COMPARE:-}" ]; then
  if [ ! -x "$FISHTANK_CPU_COMPARE" ]; then
    echo "window_cpu.sh: FISHTANK_CPU_COMPARE: $FISHTANK_CPU_COMPARE is not an executable file" >&2
    exit 2
  fi
  # The other build beside each fishtank run.
  for run in "$@"; do
    case "$run" in
      "fishtank "*) set -- "$@" "compare ${run#fishtank }" ;;
    esac
  done
fi
case " $* " in
  *--fullscreen*)
    if ! command -v openbox > /dev/null; then
      echo "window_cpu.sh: openbox is not installed (tools/build/setup.sh installs it): fullscreen needs a window manager" >&2
      exit 1
    fi
    ;;
esac
if ! command -v Xvfb > /dev/null; then
  echo "window_cpu.sh: Xvfb is not installed (tools/build/setup.sh installs it)" >&2
  exit 1
fi

cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build_dir" -j "$(nproc)" --target fishtank window_floor > /dev/null

# The windows measured read no settings of whoever measures them.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
# A display of our own, on the first free number from :91.
display=91
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${screen}x24" -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT INT TERM
tries=0
until [ -e "/tmp/.X11-unix/X$display" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 $xvfb 2> /dev/null; then
    echo "window_cpu.sh: Xvfb :$display did not start" >&2
    exit 1
  fi
  sleep 0.1
done
# fishtank --fullscreen asks the window manager for the whole screen.
wm=
case " $* " in
  *--fullscreen*)
    DISPLAY=":$display" openbox --sm-disable > /dev/null 2>&1 &
    wm=$!
    sleep 1
    ;;
esac

ticks=$(getconf CLK_TCK)
cpu_time() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure PROGRAM ARGS...: the process's share of one core and the X
# server's over the same interval, in per cent, as "CLIENT|SERVER".
measure() {
  (cd /tmp && DISPLAY=":$display" exec "$@" > /dev/null 2>&1) &
  pid=$!
  sleep $warm_up
  if ! kill -0 $pid 2> /dev/null; then
    echo "window_cpu.sh: $* ended before it was measured" >&2
    exit 1
  fi
  t0=$(cpu_time $pid)
  x0=$(cpu_time $xvfb)
  w0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(cpu_time $pid)
  x1=$(cpu_time $xvfb)
  w1=$(date +%s.%N)
  kill -TERM $pid
  wait $pid || true
  awk -v a="$t0" -v b="$t1" -v c="$x0" -v d="$x1" -v u="$w0" -v v="$w1" -v hz="$ticks" \
    'BEGIN {printf "%.2f|%.2f", 100 * (b - a) / hz / (v - u), 100 * (d - c) / hz / (v - u)}'
}

results=$(mktemp)
trap 'kill $wm $xvfb 2> /dev/null || true; rm -f "$results"; rm -rf "$XDG_CONFIG_HOME"' EXIT INT TERM
round=1
while [ $round -le "$rounds" ]; do
  for run in "$@"; do
    program=${run%% *}
    args=${run#* }
    path=$build_dir/$program
    [ "$program" = compare ] && path=$FISHTANK_CPU_COMPARE
    # shellcheck disable=SC2086 # the arguments are split on purpose
    shares=$(measure "$path" $args)
    echo "$run|$shares" >> "$results"
    echo "round $round: $run: ${shares%|*} % of one core, the X server ${shares#*|} %" >&2
  done
  round=$((round + 1))
done

echo "CPU over ${seconds} s of the aquarium, % of one core, whole process, $rounds rounds (load average now $(cut -d' ' -f1 /proc/loadavg)):"
echo "  median (min-max) of the client, the X server, and both; both above window_floor strip's both"
awk -F'|' '
  function median(list, count,   v, m, i, j, t) {
    m = split(list, v, " ")
    for (i = 2; i <= m; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    lo = v[1]; hi = v[m]
    return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
  }
  function show(list,   m) { m = median(list); return sprintf("%5.2f (%.2f-%.2f)", m, lo, hi) }
  {
    if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 }
    client[$1] = client[$1] " " $2; server[$1] = server[$1] " " $3; both[$1] = both[$1] " " ($2 + $3)
  }
  END {
    floor = ("window_floor strip" in both) ? median(both["window_floor strip"]) : 0
    for (i = 1; i <= k; i++) {
      r = order[i]
      printf "  %-20s %s  X %s  both %s  %+5.2f\n", r, show(client[r]), show(server[r]), show(both[r]), median(both[r]) - floor
    }
  }' "$results"
