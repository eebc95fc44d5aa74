#!/bin/sh
# xscreensaver itself lists and runs the installed hack:
# `xscreensaver_daemon.sh DESTDIR`. A new user follows the one line that the
# installed settings file gives for adding fishtank to xscreensaver's list
# (xscreensaver takes the list from its own settings only). Under a virtual
# X server of its own, the daemon (as an ordinary user: xscreensaver
# launches no hacks for root) must then list fishtank first, with
# xscreensaver's own hacks after it, and run it by the settings file's
# command line; fishtank must draw into the window xscreensaver names, and
# end when the screensaver ends.
# Exit 77 (skipped) when a tool is not installed, or when the program is a
# build for another CPU (FISHTANK_EMULATOR set): xscreensaver starts the hack
# itself, and not through the emulator.
set -eu
root=$1
usr=$root/usr
if [ -n "${FISHTANK_EMULATOR:-}" ]; then
  echo "SKIP: xscreensaver starts the hack itself, which a build for another CPU needs an emulator for"
  exit 77
fi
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

# The hack's command line as the settings file gives it, and the line its
# description tells a user without ~/.xscreensaver to put there; the rest
# of the file only keeps the daemon from fading, locking and waiting.
settings=$usr/share/xscreensaver/config/fishtank.xml
arg=$(xmllint --xpath 'string(/screensaver/command/@arg)' "$settings")
line=$(xmllint --xpath 'string(/screensaver/_description)' "$settings" | tr '\n' ' ' | sed -n 's/.*"\(programs: [^"]*\)".*/\1/p')
[ "$line" = "programs: fishtank $arg" ] || fail "the settings' description gives \"$line\" for the list, not the hack's command fishtank $arg"
mkdir "$work/home"
printf '%s\nlock: False\nfade: False\nunfade: False\nsplash: False\ndpmsEnabled: False\ntimeout: 0:30:00\n' \
  "$line" > "$work/home/.xscreensaver"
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
# The second in the list is xscreensaver's own first: the user's line added
# fishtank without taking xscreensaver's hacks away.
$as_user xscreensaver-command -select 2 > /dev/null 2>&1 || fail "xscreensaver-command -select 2 failed"
second=""
for _ in $(seq 100); do
  second=$(sed -n 's/.*: forked "\([^"]*\)".*/\1/p' "$work/xscreensaver.log" | grep -v '^xscreensaver-' | head -1)
  [ -n "$second" ] && break
  sleep 0.1
done
case $second in
"") fail "xscreensaver ran nothing as the second in its list" ;;
fishtank*) fail "the second in xscreensaver's list is fishtank again: $second" ;;
esac
$as_user xscreensaver-command -deactivate > /dev/null 2>&1 || fail "xscreensaver-command -deactivate failed"
# The first is fishtank.
$as_user xscreensaver-command -select 1 > /dev/null 2>&1 || fail "xscreensaver-command -select 1 failed"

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
echo "xscreensaver listed fishtank first, then $second, ran fishtank $arg on window $window, and ended it"
