#!/bin/sh
# xscreensaver itself runs the installed hack: `xscreensaver_daemon.sh DESTDIR`.
# Under a virtual X server of its own, the daemon (as an ordinary user:
# xscreensaver launches no hacks for root) is told to blank the screen with
# the command line of the installed settings file; fishtank must then draw
# into the window xscreensaver names, and end when the screensaver ends.
# Exit 77 (skipped) when a tool is not installed.
set -eu
root=$1
usr=$root/usr
for tool in Xvfb xscreensaver xscreensaver-command xwd xmllint; do
  command -v "$tool" > /dev/null || {
    echo "SKIP: $tool is not installed (tools/build/setup.sh installs it)"
    exit 77
  }
done
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/xscreensaver.log" ] && tail -20 "$work/xscreensaver.log" >&2
  exit 1
}

work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
server=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# The hack's command line as the settings file gives it, found where
# xscreensaver looks for hacks.
arg=$(xmllint --xpath 'string(/screensaver/command/@arg)' "$usr/share/xscreensaver/config/fishtank.xml")
mkdir "$work/home"
printf 'mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\ndpmsEnabled: False\ntimeout: 0:30:00\nprograms: fishtank %s\n' \
  "$arg" > "$work/home/.xscreensaver"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work/home"
  as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  # The installed tree may lie where that user cannot go (a checkout in
  # /root): the daemon runs a copy of it here instead.
  cp -a "$usr" "$work/usr"
  usr=$work/usr
fi
export HOME="$work/home" PATH="$usr/libexec/xscreensaver:$PATH"
$as_user xscreensaver -no-splash -verbose > "$work/xscreensaver.log" 2>&1 &
for _ in $(seq 100); do
  $as_user xscreensaver-command -time > /dev/null 2>&1 && break
  sleep 0.1
done
$as_user xscreensaver-command -activate > /dev/null 2>&1 || fail "xscreensaver-command -activate failed"

# The hack's process: the installed program, run as fishtank --root, given
# the window to draw into.
binary=$(readlink -f "$usr/bin/fishtank")
hack=""
for _ in $(seq 100); do
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2> /dev/null)" = "$binary" ] && hack=${p#/proc/}
  done
  [ -n "$hack" ] && break
  sleep 0.1
done
[ -n "$hack" ] || fail "xscreensaver did not run fishtank"
tr '\0' ' ' < "/proc/$hack/cmdline" | grep -q -- "fishtank $arg" || fail "fishtank runs as $(tr '\0' ' ' < "/proc/$hack/cmdline")"
window=$(tr '\0' '\n' < "/proc/$hack/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[ -n "$window" ] || fail "fishtank was not given XSCREENSAVER_WINDOW"

# Drawn into: the opening page's letters fade in on black, so the window's
# pixels come to have more than one value.
drawn=""
for _ in $(seq 100); do
  values=$(xwd -silent -id "$window" | tail -c 200000 | od -An -v -tu1 | tr -s ' ' '\n' | sort -u | wc -l)
  [ "$values" -gt 3 ] && drawn=yes && break
  sleep 0.1
done
[ -n "$drawn" ] || fail "nothing was drawn into xscreensaver's window $window"

# The end of the screensaver ends the hack.
$as_user xscreensaver-command -deactivate > /dev/null 2>&1 || fail "xscreensaver-command -deactivate failed"
for _ in $(seq 50); do
  [ -e "/proc/$hack" ] || break
  sleep 0.1
done
[ -e "/proc/$hack" ] && fail "fishtank still runs after the screensaver ended"
$as_user xscreensaver-command -exit > /dev/null 2>&1 || true
if grep -E "fishtank.*(crashed|abnormally|signal)" "$work/xscreensaver.log"; then fail "the hack did not end cleanly"; fi
echo "xscreensaver ran fishtank $arg on window $window, and ended it"
