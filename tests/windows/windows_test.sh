#!/bin/sh
# The tests of the Windows build (tools/build/windows.sh), under Wine in a prefix
# made for them and removed after. Each prints "ok: WHAT" or "FAIL: WHAT:
# why"; the exit code is the number of failures (at most 76: 77 says the
# tests were skipped).
#   tests/windows/windows_test.sh   (FISHTANK_WINDOWS_BUILD_DIR, default build-windows;
#                                    FISHTANK_BINARY, the Linux program, default build/fishtank;
#                                    FISHTANK_WINDOWS_TESTS, some of the tests by name)
# shellcheck disable=SC2317 # the test_ functions are called by name, at the end
set -eu

PACKAGES="python3 xvfb x11-utils x11-apps xdotool ffmpeg unzip"

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${FISHTANK_WINDOWS_BUILD_DIR:-$root_dir/build-windows}
linux=${FISHTANK_BINARY:-$root_dir/build/fishtank}
exe=$build_dir/fishtank.exe
scr=$build_dir/fishtank.scr
# Without a Windows build they are skipped (exit 77), so that the Linux tests
# need no MinGW-w64 or Wine.
if [ ! -x "$exe" ]; then
  echo "SKIP: no Windows build in $build_dir (tools/build/windows.sh makes one)"
  exit 77
fi
[ -x "$linux" ] || {
  echo "windows_test: no $linux (tools/build/setup.sh builds it)" >&2
  exit 2
}
# shellcheck disable=SC2086 # the packages, one word each
"$root_dir/tools/build/install_packages.sh" $PACKAGES

work=$(mktemp -d)
# The Linux program reads no settings of whoever runs the tests.
export XDG_CONFIG_HOME="$work/no-settings"
. "$root_dir/tools/build/wine_env.sh"
. "$root_dir/tests/x11_window.sh"
wine_env "$work/prefix"
wineserver=$(dirname "$(readlink -f "$WINE")")/wineserver
xvfb=""
finish() {
  "$wineserver" -k 2> /dev/null || true
  "$wineserver" -w 2> /dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null || true
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

failures=0
# No program under Wine runs longer than this, however loaded the machine:
# one that hangs is ended, and its test fails.
LONGEST_RUN=600
ok() { printf "ok: %s\n" "$1"; }
fail() {
  printf "FAIL: %s: %s\n" "$1" "$2"
  failures=$((failures + 1))
}

# The same 3,000 frames through every phase as tools/check/capture_hash.sh, raw
# and rendered: the pixels are Linux's, the compressed bytes zlib's.
test_capture() {
  mkdir "$work/windows" "$work/linux"
  if ! timeout "$LONGEST_RUN" "$WINE" "$exe" --headless --frames 3000 --key esc@1500 --dos-output screen \
    --capture both --capture-dir "$work/windows" > "$work/capture.out" 2>&1; then
    fail "capture" "fishtank.exe failed: $(tail -1 "$work/capture.out")"
    return
  fi
  "$linux" --headless --frames 3000 --key esc@1500 --dos-output screen --capture both --capture-dir "$work/linux"
  if same=$("$root_dir/tools/check/same_pixels.py" "$work/windows" "$work/linux"); then
    ok "capture: $same as on Linux"
  else
    fail "capture" "$same"
  fi
  rm -rf "$work/windows" "$work/linux"
}

# The digest of the standard run's pixels is the one docs/command-line.md
# publishes, as on Linux.
test_digest() {
  reference=$(sed -n 's/^    \([0-9a-f]\{64\} frames 0-2999\)$/\1/p' "$root_dir/docs/command-line.md")
  said=$(timeout "$LONGEST_RUN" "$WINE" "$exe" --headless --frames 3000 --key esc@1500 --digest 2>&1 | tr -d '\r')
  if [ -n "$reference" ] && [ "$said" = "$reference" ]; then
    ok "digest: $said, as docs/command-line.md publishes"
  else
    fail "digest" "said \"$said\", the docs publish \"$reference\""
  fi
}

# DOS output into a file is the Linux text with Windows's line ends, and
# --dos-output raw DOS's own bytes, as on Linux.
test_dos_text() {
  "$linux" --headless --key esc@400 > "$work/linux.txt"
  "$linux" --headless --key esc@400 --dos-output raw > "$work/linux.raw"
  timeout "$LONGEST_RUN" "$WINE" "$exe" --headless --key esc@400 > "$work/windows.txt" 2> /dev/null || true
  timeout "$LONGEST_RUN" "$WINE" "$exe" --headless --key esc@400 --dos-output raw > "$work/windows.raw" 2> /dev/null || true
  sed 's/$/\r/' "$work/linux.txt" > "$work/linux-crlf.txt"
  if cmp -s "$work/windows.txt" "$work/linux-crlf.txt" && cmp -s "$work/windows.raw" "$work/linux.raw" &&
    [ -s "$work/windows.txt" ]; then
    ok "dos text: UTF-8 with CR LF line ends into a file, and the raw bytes as on Linux"
  else
    fail "dos text" "$(od -c "$work/windows.txt" | head -3 | tr '\n' ' ')"
  fi
}

# File names outside the ANSI code page: the captures are written into a
# directory named in three scripts, a second run that would overwrite them
# names the file it would, and the art sheet is written beside them.
test_names() {
  dir="$work/Łódź ёж 魚"
  mkdir "$dir"
  "$WINE" "$exe" --headless --frames 2 --capture rendered --capture-dir "$dir" > "$work/names.out" 2>&1 || true
  "$WINE" "$exe" --headless --frames 2 --capture rendered --capture-dir "$dir" > "$work/names.again" 2>&1 || true
  "$WINE" "$exe" --export-art "$dir/art.png" > "$work/names.art" 2>&1 || true
  written=$(cd "$dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
  refused=$(tr -d '\r' < "$work/names.again")
  if [ "$written" = "art.png frame-000000.png frame-000001.png " ] &&
    [ "$refused" = "fishtank: --capture-dir: would overwrite \"$dir/frame-000000.png\" (use --overwrite)" ]; then
    ok "names: captures and the art sheet go into a directory named outside the ANSI code page, and a second run names the file it would overwrite"
  else
    fail "names" "written: $written; the second run said: $refused; first: $(tail -1 "$work/names.out"); art: $(tail -1 "$work/names.art")"
  fi
  rm -rf "$dir"
}

# The settings file where Windows keeps the user's roaming application data
# (%APPDATA%): its frames end a headless run, a bad line is refused with the
# file and the line, --no-config leaves it alone.
test_settings() {
  appdata=$("$WINE" cmd /c echo %APPDATA% 2> /dev/null | tr -d '\r')
  conf=$("$WINE" winepath -u "$appdata\\fishtank\\fishtank.conf" 2> /dev/null | tr -d '\r' || true)
  if [ -z "$conf" ]; then
    fail "settings" "Wine names no %APPDATA% ($appdata)"
    return
  fi
  mkdir -p "$(dirname "$conf")"
  printf '# mine\r\nframes=30\r\n' > "$conf"
  used=$("$WINE" "$exe" --headless --stats 2>&1 | tr -d '\r' | tail -1)
  printf 'frames=zero\n' > "$conf"
  bad=$("$WINE" "$exe" --headless 2>&1 | tr -d '\r' | tail -1) || true
  "$WINE" "$exe" --headless 2> /dev/null > /dev/null && badcode=0 || badcode=$?
  skipped=$("$WINE" "$exe" --headless --no-config --frames 4 --stats 2>&1 | tr -d '\r' | tail -1)
  rm -rf "$(dirname "$conf")"
  case "$used|$bad|$badcode|$skipped" in
  "fishtank: stats: 30 frames"*"|fishtank: "*"fishtank.conf:1: --frames: not a number: \"zero\"|2|fishtank: stats: 4 frames"*)
    ok "settings: %APPDATA%\\fishtank\\fishtank.conf is read, a bad line named by the file and its number, --no-config skips it"
    ;;
  *) fail "settings" "read: $used; bad: $bad (exit $badcode); with --no-config: $skipped" ;;
  esac
}

# Recording through an ffmpeg.exe on PATH, stood in for by
# tests/windows/stand_in_ffmpeg.cpp, which writes the frames it is given as
# they came: the stream and the arguments are those that the Linux program
# gives a stand-in of the same behaviour (but for the output, standard
# output there by name), into a directory named outside the ANSI code page;
# the frames decode on Linux. Without an ffmpeg.exe the run ends before it
# starts with the Linux program's line; an encoder that fails is quoted; one
# that hangs is ended after the stall limit, with what it started.
test_record() {
  mkdir -p "$work/encoder" "$work/linux-encoder" "$work/rec ёж/linux" "$work/rec ёж/windows"
  cp "$build_dir/stand_in_ffmpeg.exe" "$work/encoder/ffmpeg.exe"
  cat > "$work/linux-encoder/ffmpeg" << END
#!/bin/sh
printf '%s\n' "\$@" >> "\$STAND_IN_ARGUMENTS"
case "\$*" in *' null '*) exit 0 ;; esac
exec cat
END
  chmod +x "$work/linux-encoder/ffmpeg"
  encoder=$("$WINE" winepath -w "$work/encoder" 2> /dev/null | tr -d '\r')
  record="--headless --frames 8 --key esc@4 --record show.mp4"
  # shellcheck disable=SC2086 # the options, one word each
  (cd "$work/rec ёж/windows" && WINEPATH="$encoder" STAND_IN_ARGUMENTS="$work/windows.args" \
    timeout "$LONGEST_RUN" "$WINE" "$exe" $record > "$work/record.out" 2>&1) && made=0 || made=$?
  # shellcheck disable=SC2086 # the options, one word each
  (cd "$work/rec ёж/linux" && PATH="$work/linux-encoder:$PATH" STAND_IN_ARGUMENTS="$work/linux.args" "$linux" $record)
  # The temporary file's name is random; the output is the one difference.
  normal() { sed -e 's/\.tmp-[a-z0-9]\{10\}$/.tmp-/' -e 's|^file:/proc/self/fd/1$|pipe:1|' "$1"; }
  frames=$(ffprobe -v error -f bmp_pipe -count_frames -show_entries stream=nb_read_frames -of csv=p=0 \
    "$work/rec ёж/windows/show.mp4" 2> /dev/null || true)
  if [ "$made" != 0 ] || ! cmp -s "$work/rec ёж/windows/show.mp4" "$work/rec ёж/linux/show.mp4" || [ "$frames" != 8 ]; then
    fail "record" "exit $made, said: $(tr -d '\r' < "$work/record.out"); the stream is $(cmp "$work/rec ёж/windows/show.mp4" "$work/rec ёж/linux/show.mp4" 2>&1 || true), $frames frames"
    return
  elif [ "$(normal "$work/windows.args")" != "$(normal "$work/linux.args")" ] || ! grep -qx 'pipe:1' "$work/windows.args"; then
    fail "record" "the arguments differ: $(normal "$work/windows.args" | tr '\n' ' ') / $(normal "$work/linux.args" | tr '\n' ' ')"
    return
  fi
  ok "record: the stream sent to ffmpeg.exe is the Linux program's, byte for byte ($frames frames), with the same arguments"

  cases="missing|2|fishtank: --record: no ffmpeg program on PATH (install ffmpeg to record)
fails|1|fishtank: --record: ffmpeg failed (exit code 3): \"stand-in ffmpeg: told to fail\"
hangs|1|fishtank: --record: ffmpeg took no frame for 0.5 seconds, and was ended"
  result="" bad=0
  while IFS='|' read -r what code line; do
    path=$encoder
    [ "$what" != missing ] || path=$("$WINE" winepath -w "$work/rec ёж" 2> /dev/null | tr -d '\r')
    # Into a file: a program of the encoder's that lived on would hold a
    # pipe open.
    (cd "$work/rec ёж" && WINEPATH="$path" STAND_IN_FAILS=$([ "$what" = fails ] && echo 1) \
      STAND_IN_HANGS=$([ "$what" = hangs ] && echo 1) FISHTANK_TEST_DEADLINE_DIVISOR=10 \
      timeout "$LONGEST_RUN" "$WINE" "$exe" --headless --frames 60 --record "$what.mkv" > "$work/said" 2>&1) &&
      got=0 || got=$?
    said=$(tr -d '\r' < "$work/said")
    held=no
    timeout 60 "$WINE" "$work/encoder/ffmpeg.exe" --held < /dev/null > /dev/null 2>&1 && held=yes
    left=$(cd "$work/rec ёж" && find . -maxdepth 1 -type f | wc -l)
    result="$result $what: exit $got, \"$said\", $left files, the encoder's program lives on: $held;"
    [ "$got:$said:$left:$held" = "$code:$line:0:no" ] || bad=1
  done << END
$cases
END
  if [ "$bad" = 0 ]; then
    ok "record faults: a missing, failing and hung ffmpeg.exe each end in Linux's one line, leave no file, and nothing of the encoder lives on"
  else
    fail "record faults" "$result"
  fi
  rm -rf "$work/rec ёж"
}

# A whole file's temporary file is hidden while it is written, and so is
# one that a killed run leaves; the file under its final name is not
# (tests/windows/temporary_file.cpp). Wine hides names that begin with a
# dot by itself unless told to show them, as it is here.
test_temporary_hidden() {
  "$WINE" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f > /dev/null 2>&1
  mkdir "$work/hidden"
  said=$(cd "$work/hidden" && timeout "$LONGEST_RUN" "$WINE" "$build_dir/temporary_file.exe" frame.png 2>&1 | tr -d '\r' | tr '\n' ' ')
  left=$(cd "$work/hidden" && "$WINE" cmd /c 'dir /b /a:h' 2> /dev/null | tr -d '\r' | tr '\n' ' ')
  "$WINE" reg delete 'HKCU\Software\Wine' /v ShowDotFiles /f > /dev/null 2>&1
  case "$said|$left" in
    "temporary hidden named shown |.frame.png.tmp-"??????????" ") ok "temporary files hidden: $left" ;;
    *) fail "temporary files hidden" "said: $said; hidden: $left" ;;
  esac
  rm -rf "$work/hidden"
}

# Waits for child PID to end, at most SECONDS; sets `ended` to its exit
# code, or to "hung" (and ends it). Not in a subshell: only the shell that
# started a child can wait for it, and a child not waited for is never gone.
wait_ended() {
  ended=hung
  for _ in $(seq $(($2 * 10))); do
    if [ "$(ps -o stat= -p "$1" 2> /dev/null | cut -c1)" = Z ] || ! kill -0 "$1" 2> /dev/null; then
      ended=0
      wait "$1" || ended=$?
      return
    fi
    sleep 0.1
  done
  kill "$1" 2> /dev/null || true
  wait "$1" 2> /dev/null || true
}

# Wine's window and the Linux window, each paused at the same frame at
# 640x480: the same scaling of the same picture, pixel for pixel; and after
# F1, the same list of keys drawn over it, gone without a trace after F1
# again.
test_window_picture() {
  if ! paused_window fishtank.exe "$work/wine.rgb" "$WINE" "$exe" || ! paused_window fishtank "$work/linux.rgb" "$linux"; then
    fail "window picture" "no paused window: $(cat "$work/wine.rgb.out" "$work/linux.rgb.out" 2> /dev/null)"
  elif [ "$(stat -c %s "$work/wine.rgb")" -ne $((640 * 480 * 3)) ] || ! cmp -s "$work/wine.rgb" "$work/linux.rgb"; then
    fail "window picture" "the pictures differ"
  elif cmp -s "$work/wine.rgb" "$work/wine.rgb.keys" || ! cmp -s "$work/wine.rgb.keys" "$work/linux.rgb.keys"; then
    fail "window picture" "the keys after F1 are not on Wine's picture as on the Linux one"
  elif ! cmp -s "$work/wine.rgb" "$work/wine.rgb.gone"; then
    fail "window picture" "F1 again leaves the keys, or traces of them, on Wine's picture"
  else
    ok "window picture: frame 700 in Wine's window is the Linux window's, pixel for pixel, and so are the keys after F1, which F1 takes down"
  fi
}

# With --fps, Wine's window draws the frame rate at the top left of the
# picture, as the Linux window does: the paused picture differs from the
# one without it there and nowhere else.
test_window_fps() {
  [ -s "$work/wine.rgb" ] || paused_window fishtank.exe "$work/wine.rgb" "$WINE" "$exe" || true
  if ! paused_window fishtank.exe "$work/fps.rgb" "$WINE" "$exe" --fps || [ ! -s "$work/wine.rgb" ]; then
    fail "window fps" "no paused window: $(cat "$work/fps.rgb.out" 2> /dev/null)"
    return
  fi
  # The box around the differing bytes, as "left top right bottom" pixels.
  box=$(cmp -l "$work/wine.rgb" "$work/fps.rgb" | awk '{
    p = int(($1 - 1) / 3); x = p % 640; y = int(p / 640)
    if (NR == 1 || x < l) l = x; if (NR == 1 || y < t) t = y
    if (x > r) r = x; if (y > b) b = y
  } END { if (NR > 0) print l, t, r, b }')
  # shellcheck disable=SC2086 # the four numbers, one word each
  set -- $box
  if [ $# -eq 4 ] && [ "$3" -lt 240 ] && [ "$4" -lt 40 ]; then
    ok "window fps: --fps draws the frame rate at the top left of Wine's picture, within ($box), and nothing else"
  else
    fail "window fps" "the picture with --fps differs from the one without in (${box:-nothing})"
  fi
}

# The title of window ID once it reads TEXT, or as it reads after 5 s.
window_title() {
  for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$1")" = "$2" ] && break
    sleep 0.1
  done
  xdotool getwindowname "$1"
}

# The geometry of window ID, as WIDTHxHEIGHT+X+Y.
geometry_of() { xwininfo -id "$1" | sed -n 's/^ *-geometry //p'; }

# Waits until window ID has GEOMETRY.
has_geometry() {
  for _ in $(seq 50); do
    [ "$(geometry_of "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# The keys, as the X server sends them to Wine: F11 fills the screen and
# gives the window back, F12 there saves the 4:3 screenshot at the size
# shown (1280x960 of 1280x1024), P resumes the paused aquarium, Esc ends it,
# and the show then runs to its end and closes the window (exit 0).
test_window_keys() {
  "$WINE" "$exe" --scale 1 --pause-at 700 --exit-at-end=0 > "$work/keys.out" 2>&1 &
  pid=$!
  if ! paused_at "$work/keys.out" 700 || ! id=$(window_of_class fishtank.exe); then
    kill "$pid" 2> /dev/null || true
    fail "window keys" "no paused window: $(cat "$work/keys.out")"
    return
  fi
  xprop -id "$id" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON > "$work/icon.txt"
  ffmpeg -loglevel error -y -i "$build_dir/fishtank.ico" -map 0:1 -f rawvideo -pix_fmt rgba "$work/icon.rgba"
  icon=$("$root_dir/tools/generate/window_icon.py" "$work/icon.txt" "$work/icon.rgba" || true)
  xdotool windowfocus --sync "$id"
  xdotool key F3
  title=$(window_title "$id" "fishtank - paused at frame 700 - scanlines on")
  xdotool key F3
  windowed=$(geometry_of "$id")
  xdotool key F11
  has_geometry "$id" 1280x1024+0+0 && full=yes || full="no, $(geometry_of "$id")"
  xdotool key F12
  shot="none saved"
  for _ in $(seq 50); do
    saved=$(tr -d '\r' < "$work/keys.out" | sed -n 's/^fishtank: saved \(.*\) and .*/\1/p')
    if [ -n "$saved" ]; then
      shot=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 \
        "$("$WINE" winepath -u "$saved" 2> /dev/null | tr -d '\r')")
      break
    fi
    sleep 0.1
  done
  xdotool key F11
  has_geometry "$id" "$windowed" && back=yes || back="no, $(geometry_of "$id")"
  xdotool windowfocus --sync "$id"  # a window made again has lost the focus, with no window manager to give it back
  xdotool key p
  for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$id")" = fishtank ] && break  # no longer "paused"
    sleep 0.1
  done
  xdotool key Escape
  wait_ended "$pid" 60
  if [ "$icon" = "the 32x32 icon, pixel for pixel" ] && [ "$title" = "fishtank - paused at frame 700 - scanlines on" ] &&
    [ "$full" = yes ] && [ "$shot" = 1280x960 ] &&
    [ "$back" = yes ] && [ "$ended" = 0 ]; then
    ok "window keys: the window shows fishtank.ico's icon; the title says the pause and F3's note; F11 fills the screen and gives the window back; F12 there saves a 1280x960 screenshot; Esc ends the aquarium"
  else
    fail "window keys" "icon: $icon; title after F3: $title; fullscreen: $full; screenshot: $shot; windowed again: $back; after Esc: $ended"
  fi
}

# "/p HWND" in a window of another program (tests/windows/preview_host.cpp):
# the saver's window fills it, follows its size, and ends with exit code 0
# when the window goes.
test_saver_preview() {
  printf 'preview 300x150 saver 300x150 shown\npreview 150x300 saver 150x300 shown\nended 0\n' > "$work/preview.expected"
  timeout "$LONGEST_RUN" "$WINE" "$build_dir/preview_host.exe" "$scr" 2> /dev/null | tr -d '\r' > "$work/preview.out" || true
  if cmp -s "$work/preview.expected" "$work/preview.out"; then
    ok "saver preview: fills the preview window, follows its size, ends with it"
  else
    fail "saver preview" "$(tr '\n' ';' < "$work/preview.out")"
  fi
}

# "/p" with the desktop's handle would draw over the whole screen, where no
# input ends it; with a handle that is no window there is nothing to draw
# in. Each is refused in one line of the screensaver's own.
test_saver_preview_refused() {
  desktop=$("$WINE" "$build_dir/preview_host.exe" --desktop 2> /dev/null | tr -d '\r')
  result="" bad=0
  for handle in "$desktop" 123456789; do
    "$WINE" "$scr" /p "$handle" > /dev/null 2> "$work/refused.err" &
    wait_ended "$!" 20
    message=$(tr -d '\r' < "$work/refused.err")
    result="$result /p $handle: exit $ended, \"$message\";"
    case "$ended:$message" in
      hung:* | 0:*) bad=1 ;;
      *--headless*) bad=1 ;;
    esac
    [ "$(grep -c . "$work/refused.err")" = 1 ] || bad=1
  done
  if [ -n "$desktop" ] && [ "$bad" = 0 ]; then
    ok "saver preview refused: the desktop and a handle that is no window, each in one line of its own"
  else
    fail "saver preview refused" "$result"
  fi
}

# "/s": over the whole screen; a 1-pixel move of the pointer does not end
# it, a large one does; so does a key. "-S" is "/s" too. Its grace at the
# start, a tenth here, is over before the tests move or press anything.
test_saver_fullscreen() {
  xdotool mousemove 600 500
  FISHTANK_TEST_DEADLINE_DIVISOR=10 "$WINE" "$scr" /s > /dev/null 2>&1 &
  pid=$!
  if ! id=$(window_of_class fishtank.scr) || ! has_geometry "$id" 1280x1024+0+0; then
    kill "$pid" 2> /dev/null || true
    fail "saver fullscreen" "no window over the screen"
    return
  fi
  xdotool mousemove_relative 1 0
  sleep 1  # time to end, were a pixel enough
  kill -0 "$pid" 2> /dev/null && small=kept || small=ended
  xdotool mousemove_relative 40 30
  wait_ended "$pid" 10
  moved=$ended
  FISHTANK_TEST_DEADLINE_DIVISOR=10 "$WINE" "$scr" -S > /dev/null 2>&1 &
  pid=$!
  if id=$(window_of_class fishtank.scr); then
    sleep 0.5
    xdotool windowfocus --sync "$id" key a
  fi
  wait_ended "$pid" 10
  if [ "$small" = kept ] && [ "$moved" = 0 ] && [ "$ended" = 0 ]; then
    ok "saver fullscreen: over the screen; a 1-pixel move keeps it, a large one ends it, and so does a key"
  else
    fail "saver fullscreen" "after 1 pixel: $small; after a large move: $moved; after a key: $ended"
  fi
}

# What the pointer and the keys do in the first 2 seconds after "/s" shows
# ends nothing, as in the Linux screensaver: a move and a key as soon as the
# window is there are let pass, a move after the grace ends it.
test_saver_grace() {
  xdotool mousemove 600 500
  "$WINE" "$scr" /s > /dev/null 2>&1 &
  pid=$!
  if ! id=$(window_of_class fishtank.scr); then
    kill "$pid" 2> /dev/null || true
    fail "saver grace" "no window over the screen"
    return
  fi
  xdotool mousemove_relative 40 30 key --window "$id" a
  sleep 2.5
  kill -0 "$pid" 2> /dev/null && early=kept || early=ended
  xdotool mousemove_relative -- -40 -30
  wait_ended "$pid" 10
  if [ "$early" = kept ] && [ "$ended" = 0 ]; then
    ok "saver grace: a move and a key as the window shows are let pass; a move after 2 seconds ends it"
  else
    fail "saver grace" "after a move and a key at once: $early; after a move 2.5 s later: $ended"
  fi
}

# "/c": the settings dialog stores what is chosen under
# HKCU\Software\fishtank, where "/s" and "/p" read it.
test_saver_settings() {
  "$WINE" "$scr" /c > /dev/null 2>&1 &
  pid=$!
  if ! id=$(xdotool search --sync --onlyvisible --name '^fishtank screensaver$' 2> /dev/null | head -1); then
    kill "$pid" 2> /dev/null || true
    fail "saver settings" "no dialog"
    return
  fi
  xdotool windowfocus --sync "$id"
  # The scaling list has the focus: one down from "sharp" is "integer";
  # Tab, Space ticks the scan lines; Return is OK.
  xdotool key Down Tab space Return
  wait_ended "$pid" 10
  "$WINE" reg query 'HKCU\Software\fishtank' 2> /dev/null | tr -d '\r' > "$work/settings.out"
  if [ "$ended" = 0 ] && grep -q 'Scaling *REG_SZ *integer' "$work/settings.out" &&
    grep -q 'Scanlines *REG_DWORD *0x1' "$work/settings.out"; then
    ok "saver settings: the dialog stores the scaling and the scan lines in the registry"
  else
    fail "saver settings" "exit $ended; the registry says: $(tr '\n' ';' < "$work/settings.out")"
  fi
}

# Settings of the wrong type, too long or expandable are not the saver's
# settings: "/c" shows the defaults for them (sharp, no scan lines), which
# Return stores; settings of the right type are read as they are. "/s"
# shows its window over the screen with a value that would expand past
# any small buffer.
test_saver_bad_settings() {
  long=$(printf '%01000d' 0)
  expands='%SystemRoot%\system32\drivers\etc\%SystemRoot%'
  result="" bad=0
  # Each case: the Scaling value's type and data, the Scanlines value's,
  # and what the dialog stores on Return.
  while IFS='|' read -r scaling_type scaling scanlines_type scanlines expected; do
    "$WINE" reg delete 'HKCU\Software\fishtank' /f > /dev/null 2>&1 || true
    "$WINE" reg add 'HKCU\Software\fishtank' /v Scaling /t "$scaling_type" /d "$scaling" /f > /dev/null 2>&1
    "$WINE" reg add 'HKCU\Software\fishtank' /v Scanlines /t "$scanlines_type" /d "$scanlines" /f > /dev/null 2>&1
    "$WINE" "$scr" /c > /dev/null 2>&1 &
    pid=$!
    stored="no dialog"
    if id=$(xdotool search --sync --onlyvisible --name '^fishtank screensaver$' 2> /dev/null | head -1); then
      xdotool windowfocus --sync "$id" key Return
      wait_ended "$pid" 10
      stored="exit $ended $("$WINE" reg query 'HKCU\Software\fishtank' 2> /dev/null | tr -d '\r' |
        sed -n 's/^ *\(Scaling\|Scanlines\) *REG_[A-Z_]* *\(.*\)/\2/p' | tr '\n' ' ')"
    else
      kill "$pid" 2> /dev/null || true
      wait "$pid" 2> /dev/null || true
    fi
    if [ "$stored" != "exit 0 $expected " ]; then
      bad=$((bad + 1))
      result="$result $scaling_type ${scaling%"${scaling#??????????}"}…/$scanlines_type: $stored;"
    fi
  done << END
REG_SZ|nearest|REG_DWORD|1|nearest 0x1
REG_EXPAND_SZ|$expands|REG_DWORD|1|sharp 0x1
REG_EXPAND_SZ|integer|REG_SZ|1|sharp 0x0
REG_SZ|$long|REG_BINARY|01000000|sharp 0x0
REG_SZ|integer$long|REG_EXPAND_SZ|1|sharp 0x0
REG_DWORD|1|REG_QWORD|1|sharp 0x0
REG_BINARY|696e746567657200|REG_MULTI_SZ|1|sharp 0x0
REG_MULTI_SZ|integer|REG_DWORD|0|sharp 0x0
END
  "$WINE" reg add 'HKCU\Software\fishtank' /v Scaling /t REG_EXPAND_SZ /d "$expands" /f > /dev/null 2>&1
  "$WINE" "$scr" /s > /dev/null 2>&1 &
  pid=$!
  if id=$(window_of_class fishtank.scr) && has_geometry "$id" 1280x1024+0+0 && sleep 1 && kill -0 "$pid" 2> /dev/null; then
    kill "$pid"
    wait "$pid" 2> /dev/null || true
  else
    kill "$pid" 2> /dev/null || true  # a saver that fell over may wait on its crash dialog
    wait "$pid" 2> /dev/null || true
    bad=$((bad + 1))
    result="$result /s with an expandable Scaling: no window over the screen;"
  fi
  "$WINE" reg delete 'HKCU\Software\fishtank' /f > /dev/null 2>&1 || true
  if [ "$bad" = 0 ]; then
    ok "saver bad settings: wrong types, long and expandable values are the defaults, and neither /c nor /s falls over them"
  else
    fail "saver bad settings" "$result"
  fi
}

# How much darker the odd rows of the picture in the raw RGB FILE
# (WIDTHxHEIGHT, the picture's 4:3 area from row TOP on) are than the even
# ones: the brightness of the one over that of the other, in hundredths;
# nothing while the picture is too dark to tell.
odd_rows_brightness() {
  python3 - "$@" << 'END'
import sys
data = open(sys.argv[1], "rb").read()
width, height, top = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rows = [sum(data[(top + y) * width * 3:(top + y + 1) * width * 3]) for y in range(height)]
even, odd = sum(rows[0::2]), sum(rows[1::2])
if even > width * height * 3 * 8:  # a mean of 16 of 255 on the even rows
    print(odd * 100 // even)
END
}

# "/s" shows the picture as the settings stored by "/c" say: with the scan
# lines every second row of the picture at half its brightness (as the
# Linux window's --scanlines), without them not.
test_saver_uses_settings() {
  result=""
  for scanlines in 1 0; do
    "$WINE" reg add 'HKCU\Software\fishtank' /v Scanlines /t REG_DWORD /d "$scanlines" /f > /dev/null 2>&1
    "$WINE" reg add 'HKCU\Software\fishtank' /v Scaling /t REG_SZ /d sharp /f > /dev/null 2>&1
    "$WINE" "$scr" /s > /dev/null 2>&1 &
    pid=$!
    ratio=""
    if id=$(window_of_class fishtank.scr) && has_geometry "$id" 1280x1024+0+0; then
      # The 4:3 area of 1280x1024 is 1280x960 from row 32; the show begins
      # dark, so the picture is looked at until it is bright enough.
      for _ in $(seq 100); do
        window_pixels "$id" "$work/saver.rgb"
        ratio=$(odd_rows_brightness "$work/saver.rgb" 1280 960 32)
        [ -n "$ratio" ] && break
        sleep 0.2
      done
    fi
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    result="$result Scanlines=$scanlines: ${ratio:-no picture}"
    case "$scanlines:$ratio" in
      1:4[0-9] | 1:5[0-9] | 0:9[0-9] | 0:10[0-9]) ;;
      *) ratio=bad ;;
    esac
    [ "$ratio" = bad ] && break
  done
  "$WINE" reg delete 'HKCU\Software\fishtank' /f > /dev/null 2>&1 || true
  if [ "$ratio" != bad ] && [ -n "$ratio" ]; then
    ok "saver uses settings: the scan lines stored make every second row half as bright, and none stored none (odd rows to even, in %:$result)"
  else
    fail "saver uses settings" "odd rows to even, in %:$result"
  fi
}

zip_listing() { (cd "$work/zip" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' '); }

# The read-me as Notepad wants it: every line ended by CR LF, the version
# named, and the licence's whole text.
readme_is_for_windows() {
  version=$("$linux" --version | sed -n '1s/^fishtank \([0-9.]*\).*/\1/p')
  [ "$(tr -d '\r' < "$1" | wc -l)" -gt 0 ] &&
    [ "$(grep -c "$(printf '\r')\$" "$1")" = "$(wc -l < "$1")" ] &&
    grep -q "version $version\." "$1" &&
    grep -q '^fishtank is released under the MIT licence:' "$1" &&
    grep -q '^THE SOFTWARE IS PROVIDED "AS IS"' "$1"
}

# The zip holds the two programs as built and the read-me, nothing else,
# and its program runs.
test_zip() {
  zip_file=$(find "$build_dir" -maxdepth 1 -name 'fishtank-*-windows.zip' | head -1)
  mkdir "$work/zip"
  if [ -z "$zip_file" ] || ! unzip -q "$zip_file" -d "$work/zip"; then
    fail "zip" "no zip in $build_dir"
  elif [ "$(zip_listing)" != "README.txt fishtank.exe fishtank.scr " ] ||
    ! cmp -s "$work/zip/fishtank.exe" "$exe" || ! cmp -s "$work/zip/fishtank.scr" "$scr" ||
    ! timeout "$LONGEST_RUN" "$WINE" "$work/zip/fishtank.exe" --version | grep -q '^fishtank '; then
    fail "zip" "it holds: $(zip_listing)"
  elif ! readme_is_for_windows "$work/zip/README.txt"; then
    fail "zip" "its README.txt lacks CR LF line ends, the version $version or the licence"
  else
    ok "zip: $(basename "$zip_file") holds fishtank.exe, fishtank.scr and README.txt, and the program runs"
  fi
}

# The subsystem in the PE header of the program FILE: 2 for the GUI (no
# console window opens for it), 3 for the console.
subsystem_of() {
  python3 - "$1" << 'END'
import struct, sys
data = open(sys.argv[1], "rb").read(4096)
pe = struct.unpack_from("<I", data, 0x3C)[0]
print(struct.unpack_from("<H", data, pe + 24 + 68)[0])
END
}

# The installer, silent, in a Wine prefix of its own that nothing else has
# touched, once as it comes and once told not to make fishtank the
# screensaver: the programs, the Start menu entry and the uninstaller's
# entry (with the program's icon, the publisher and the version) are there,
# the screensaver setting as chosen; the Start menu entry opens fishtank's
# window and no console; the uninstaller takes all of it away.
test_installer() {
  setup=$(find "$build_dir" -maxdepth 1 -name 'fishtank-*-setup.exe' | head -1)
  version=$(sed -n 's/^project(fishtank VERSION \([0-9.]*\).*/\1/p' "$root_dir/CMakeLists.txt")
  users=$work/installed/drive_c/users
  key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\fishtank'
  (
    wine_env "$work/installed"
    "$WINE" wineboot --init > /dev/null 2>&1
    "$wineserver" -w
    for choice in "" /SCREENSAVER=no; do
      # shellcheck disable=SC2086 # no word, or the one
      [ -n "$setup" ] && timeout "$LONGEST_RUN" "$WINE" "$setup" /S $choice > /dev/null 2>&1
      "$wineserver" -w
      find "$users" -path '*Programs/fishtank/*' -o -name fishtank.lnk | sed 's|.*/||' | sort | tr '\n' ' '
      printf 'saver %s ' "$("$WINE" reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE 2> /dev/null | tr -d '\r' |
        grep -c 'fishtank\\fishtank.scr')"
      "$WINE" reg query "$key" 2> /dev/null | tr -d '\r' | sed -n \
        -e 's/.*DisplayIcon *REG_SZ *".*\\\(fishtank.exe\)",0$/icon \1 /p' \
        -e 's/.*Publisher *REG_SZ *\(.*\)$/publisher \1 /p' -e 's/.*DisplayVersion *REG_SZ *\(.*\)$/version \1 /p' |
        tr -d '\n'
      echo
      if [ -z "$choice" ]; then
        # The Start menu entry, started as Explorer starts it.
        link=$(find "$users" -name fishtank.lnk | head -1)
        [ -n "$link" ] && "$WINE" start "$("$WINE" winepath -w "$link" 2> /dev/null | tr -d '\r')" > /dev/null 2>&1
        if window_of_class fishtank.exe > /dev/null; then
          sleep 1  # time for a console window to show, were one opened
          consoles=$(xdotool search --onlyvisible --classname '^conhost.exe$' 2> /dev/null | wc -l)
          echo "started: fishtank's window, $consoles console windows" > "$work/installed.started"
        fi
        "$WINE" taskkill /f /im fishtank.exe > /dev/null 2>&1 || true
      fi
      uninstaller=$(find "$users" -name uninstall.exe | head -1)
      [ -n "$uninstaller" ] && timeout "$LONGEST_RUN" "$WINE" "$uninstaller" /S > /dev/null 2>&1
      "$wineserver" -w
      printf 'left: files %s saver %s entry %s\n' "$(find "$users" -iname '*fishtank*' | wc -l)" \
        "$("$WINE" reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE > /dev/null 2>&1 && echo 1 || echo 0)" \
        "$("$WINE" reg query "$key" > /dev/null 2>&1 && echo 1 || echo 0)"
    done > "$work/installed.out"
    "$wineserver" -k 2> /dev/null || true
    "$wineserver" -w 2> /dev/null || true
  )
  files="README.txt fishtank.exe fishtank.lnk fishtank.scr uninstall.exe"
  entry="icon fishtank.exe version $version publisher fishtank maintainers "
  left="left: files 0 saver 0 entry 0"
  printf '%s saver 1 %s\n%s\n%s saver 0 %s\n%s\n' "$files" "$entry" "$left" "$files" "$entry" "$left" > "$work/installed.expected"
  started=$(cat "$work/installed.started" 2> /dev/null || echo "started: no window")
  if cmp -s "$work/installed.expected" "$work/installed.out" && [ "$started" = "started: fishtank's window, 0 console windows" ]; then
    ok "installer: installs the programs, the Start menu entry and an uninstall entry with the icon, publisher and version; makes fishtank the screensaver unless told not to; the Start menu entry opens no console; the uninstaller leaves nothing"
  else
    fail "installer" "$(tr '\n' ';' < "$work/installed.out") $started"
  fi
}

# Both programs are for the GUI subsystem; started from a console, the
# program writes its version there, and the screensaver its usage for "/?".
# The X11 screensaver's options are refused in one line.
test_console() {
  exe_system=$(subsystem_of "$exe")
  scr_system=$(subsystem_of "$scr")
  cp "$exe" "$scr" "$work/"
  # A console of Wine's on a terminal of its own, as cmd.exe has one.
  timeout "$LONGEST_RUN" script -qec "$WINE cmd /c 'fishtank.exe --version & fishtank.scr /?'" "$work/console.typescript" \
    > /dev/null 2>&1 || true
  said=$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$work/console.typescript" | tr -d '\r')
  refused=""
  for option in --root "--window-id 1" --screensaver; do
    code=0
    # shellcheck disable=SC2086 # the option and its value, one word each
    out=$(timeout "$LONGEST_RUN" "$WINE" "$exe" $option 2>&1) || code=$?
    out=$(echo "$out" | tr -d '\r')
    case $code:$(echo "$out" | wc -l):$out in
      "2:1:fishtank: ${option%% *}: only for X11; "*) ;;
      *) refused="$refused $option: exit $code, said: $out;" ;;
    esac
  done
  if [ "$exe_system:$scr_system" = 2:2 ] && echo "$said" | grep -q '^fishtank [0-9]' &&
    echo "$said" | grep -q '^usage: fishtank.scr \[/s | /p HWND | /c \[HWND\]\]' && [ -z "$refused" ]; then
    ok "console: both programs are for the GUI subsystem; in a console, fishtank.exe --version and fishtank.scr /? say their piece; --root, --window-id, --screensaver are refused in one line"
  else
    fail "console" "subsystems $exe_system and $scr_system (2 is the GUI); the console showed: $(echo "$said" | tr '\n' ';'); refused:$refused"
  fi
}

# The tests' programs start in the tests' own directory, so that nothing
# they write by mistake reaches the checkout.
cd "$work"
# Wine finds its display when it starts, and a program's first window
# needs the prefix made, before the first test.
start_display
"$WINE" wineboot --init > /dev/null 2>&1
"$wineserver" -w
for t in ${FISHTANK_WINDOWS_TESTS:-zip installer console capture digest dos_text names settings temporary_hidden record window_picture window_fps window_keys saver_preview saver_preview_refused saver_fullscreen saver_grace saver_settings saver_bad_settings saver_uses_settings}; do "test_$t"; done
[ "$failures" -le 76 ] || failures=76
exit "$failures"
