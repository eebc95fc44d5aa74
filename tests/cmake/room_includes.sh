#!/bin/sh
# The build's rule for the rooms, as this build applies it: for each case a
# file planted in a room includes a header, and the room's check
# (cmake/check_room_includes.cmake, with the rule the configuration wrote
# for the room) refuses it, naming both libraries, or lets it pass.
#   tests/cmake/room_includes.sh BUILD_DIR
set -eu

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check ROOM HEADER EXPECTED: EXPECTED is "ok", or the words the refusal
# must hold.
check() {
  room=$1 header=$2 expected=$3
  rule="$build_dir/rooms/$(echo "$room" | tr / _).cmake"
  if [ ! -f "$rule" ]; then
    echo "FAIL: $room: no rule $rule"
    failures=$((failures + 1))
    return
  fi
  mkdir -p "$work/$room"
  planted="$work/$room/planted.cpp"
  printf '#include "%s"\n' "$header" > "$planted"
  if said=$(cmake -DRULE="$rule" -DFILES="$planted" -DSOURCE_DIR="$root_dir" -DSTAMP="$work/stamp" \
    -P "$root_dir/cmake/check_room_includes.cmake" 2>&1); then
    outcome=ok
  else
    outcome=$(printf '%s' "$said" | tr -s ' \n' '  ')
  fi
  rm -f "$planted"
  case $expected in
    ok) [ "$outcome" = ok ] && return ;;
    *) case $outcome in *"$expected"*) return ;; esac ;;
  esac
  echo "FAIL: $room including $header: expected \"$expected\", got: $outcome"
  failures=$((failures + 1))
}

# The intro speaks only to platform/pc.h, and uses only the rooms below it.
check scene platform/virtual_pc.h "includes platform/virtual_pc.h: fishtank_scene speaks to fishtank_platform only through platform/pc.h"
check scene platform/pc.h ok
check scene gfx/layers.h ok
check scene assets/art_sheet.h ok
check scene app/intro.h "includes app/intro.h: fishtank_scene does not use fishtank_app"
check gfx text/scroller.h "includes text/scroller.h: fishtank_gfx does not use fishtank_text"
check app scene/water.h ok
check text host/picture/text.h "includes host/picture/text.h: fishtank_text does not use fishtank_host_picture"
# The virtual PC stands below the intro.
check platform app/intro.h "includes app/intro.h: fishtank_platform does not use fishtank_app"
# The host's rooms reach what the rooms they use reach, and no more.
check host/picture host/files/png_file.h "includes host/files/png_file.h: fishtank_host_picture does not use fishtank_host_files"
check host/outputs host/process/exit_codes.h ok
check host/web host/files/png_file.h "includes host/files/png_file.h: fishtank_host_web does not use fishtank_host_files"
check host/run platform/virtual_pc.h ok
check host/live host/window/window.h "includes host/window/window.h: fishtank_host_live does not use fishtank_host_window"
# The program may include either window, whichever this build leaves out.
check host/cli host/window/window.h ok
check host/cli host/win32/win32_window.h ok

[ "$failures" -eq 0 ] || exit 1
echo "ok: the rooms' includes are held to their rule"
