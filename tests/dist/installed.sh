#!/bin/sh
# The installed tree: `installed.sh CHECK BUILD_DIR DESTDIR [DATA_DIR]`.
#   tree      installs BUILD_DIR into DESTDIR (prefix /usr) and checks that
#             every file is there, none writable by others, and that the
#             installed program runs
#   manpage   the manual page: lint-clean for mandoc and groff, every
#             option of --help in it
#   desktop   the desktop entries (the program's, the hack's), for
#             desktop-file-validate
#   appstream the metainfo with its desktop entry and icons, for appstreamcli
#   xscreensaver the hack where xscreensaver looks, and its settings file in
#             xscreensaver's format (DATA_DIR/xscreensaver-config.dtd, which
#             the settings files of Debian's own hacks meet too)
# Exit 77 (skipped) when a checking tool is not installed.
# FISHTANK_EMULATOR, when set, runs the installed program (a build for
# another CPU).
set -eu
check=$1 build=$2 root=$3 data=${4:-}
usr=$root/usr

# The installed program, or the hack's link to it, with its arguments.
run() {
  if [ -n "${FISHTANK_EMULATOR:-}" ]; then
    "$FISHTANK_EMULATOR" "$@"
  else
    "$@"
  fi
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  command -v "$1" > /dev/null || {
    echo "SKIP: $1 is not installed (tools/build/setup.sh installs it)"
    exit 77
  }
}
# Runs a checker that must say nothing and succeed.
quiet() {
  out=$("$@" 2>&1) || fail "$* failed: $out"
  [ -z "$out" ] || fail "$* complained: $out"
}

app_id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$usr"/share/metainfo/*.metainfo.xml 2> /dev/null || true)

case $check in
tree)
  rm -rf "$root"
  # Under the loosest umask, nothing installed may be writable by others.
  (umask 000 && DESTDIR=$root cmake --install "$build" --prefix /usr > /dev/null)
  loose=$(find "$root" -perm /022 ! -type l)
  [ -z "$loose" ] || fail "writable by group or others after an install under umask 000: $loose"
  for f in bin/fishtank share/man/man6/fishtank.6 share/doc/fishtank/copyright \
    share/icons/hicolor/32x32/apps/fishtank.png share/icons/hicolor/48x48/apps/fishtank.png \
    share/icons/hicolor/64x64/apps/fishtank.png share/icons/hicolor/128x128/apps/fishtank.png \
    share/icons/hicolor/256x256/apps/fishtank.png share/xscreensaver/config/fishtank.xml share/applications/screensavers/fishtank.desktop; do
    [ -s "$usr/$f" ] || fail "not installed: /usr/$f"
  done
  app_id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$usr"/share/metainfo/*.metainfo.xml)
  [ -n "$app_id" ] || fail "no metainfo in /usr/share/metainfo"
  [ -s "$usr/share/applications/$app_id.desktop" ] || fail "no desktop entry $app_id.desktop"
  [ -x "$usr/bin/fishtank" ] || fail "/usr/bin/fishtank is not executable"
  [ "$(readlink "$usr/libexec/xscreensaver/fishtank")" = ../../bin/fishtank ] ||
    fail "/usr/libexec/xscreensaver/fishtank is not a link to ../../bin/fishtank"
  for size in 32 48 64 128 256; do
    file "$usr/share/icons/hicolor/${size}x$size/apps/fishtank.png" | grep -q "PNG image data, $size x $size," ||
      fail "the ${size}x$size icon is not a $size-pixel PNG"
  done
  version=$(run "$usr/bin/fishtank" --version) || fail "the installed fishtank --version failed"
  echo "$version" | head -n 1 | grep -Eq '^fishtank [0-9]+\.[0-9]+\.[0-9]+( \(git [0-9a-f]{12}(-modified)?\))?$' ||
    fail "unexpected --version: $version"
  # Debian's machine-readable copyright, with the licence's whole text.
  copyright=$usr/share/doc/fishtank/copyright
  head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "/usr/share/doc/fishtank/copyright is not in Debian's machine-readable format"
  grep -q '^License: MIT$' "$copyright" || fail "/usr/share/doc/fishtank/copyright names no MIT licence"
  grep -q '^ THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" ||
    fail "/usr/share/doc/fishtank/copyright lacks the licence's text"
  # No placeholder domain reaches a user.
  placeholder=$(grep -rl example "$root" || true)
  [ -z "$placeholder" ] || fail "a placeholder (\"example\") in the installed files: $placeholder"
  frames=$root/frames
  mkdir "$frames"
  run "$usr/bin/fishtank" --headless --frames 20 --capture-dir "$frames" --capture rendered --capture-range 19:19 ||
    fail "the installed fishtank did not run headless"
  [ -s "$frames/frame-000019.png" ] || fail "the headless run wrote no frame"
  rm -r "$frames"
  ;;
manpage)
  need mandoc
  need man
  page=$usr/share/man/man6/fishtank.6
  quiet mandoc -T lint -W warning "$page"
  # groff's warnings, as man shows them; the page itself goes nowhere.
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null) || fail "man failed: $out"
  [ -z "$out" ] || fail "groff complained: $out"
  text=$(mandoc -T ascii "$page" | sed "s/.\x08//g")
  for option in $(run "$usr/bin/fishtank" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    echo "$text" | grep -q -e "$option" || fail "the manual page lacks $option"
  done
  # Each section once, and none of --help's own headings among them.
  for section in SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" FILES ENVIRONMENT EXAMPLES AUTHORS COPYRIGHT; do
    count=$(echo "$text" | grep -c "^$section\$" || true)
    [ "$count" = 1 ] || fail "the manual page has the section $section $count times, not once"
  done
  for heading in "Usage:" "Keys:" "Exit status:"; do
    ! echo "$text" | grep -q "$heading" || fail "the manual page has --help's \"$heading\""
  done
  ;;
desktop)
  need desktop-file-validate
  entry=$usr/share/applications/$app_id.desktop
  quiet desktop-file-validate "$entry"
  # Every Exec starts the program by the path it is installed at (the
  # configured prefix), whatever the PATH.
  grep -q '^Exec=' "$entry" || fail "the desktop entry has no Exec"
  sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | while read -r exec; do
    case $exec in
    /*/fishtank) ;;
    *) fail "the desktop entry runs $exec, not the program by its installed path" ;;
    esac
  done
  # The hack's entry for the screensavers that list hacks by desktop
  # entries: valid but for the hint that Debian's own entries draw too (their
  # category is no menu's), and running the hack's link as xscreensaver does.
  saver=$usr/share/applications/screensavers/fishtank.desktop
  out=$(desktop-file-validate "$saver" 2>&1 | grep -v 'hint: value "Screensaver;" for key "Categories"' || true)
  [ -z "$out" ] || fail "desktop-file-validate complained of the screensaver entry: $out"
  case $(sed -n 's/^Exec=//p' "$saver") in
  /*/libexec/xscreensaver/fishtank\ --root) ;;
  *) fail "the screensaver entry runs $(sed -n 's/^Exec=//p' "$saver"), not the hack's link" ;;
  esac
  ;;
appstream)
  need appstreamcli
  out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
  echo "$out"
  ;;
xscreensaver)
  need xmllint
  quiet xmllint --noout --dtdvalid "$data/xscreensaver-config.dtd" "$usr/share/xscreensaver/config/fishtank.xml"
  [ "$(xmllint --xpath 'string(/screensaver/@name)' "$usr/share/xscreensaver/config/fishtank.xml")" = fishtank ] ||
    fail "the settings file is not named fishtank"
  for f in /usr/share/xscreensaver/config/*.xml; do
    [ -e "$f" ] || break
    quiet xmllint --noout --dtdvalid "$data/xscreensaver-config.dtd" "$f"
  done
  run "$usr/libexec/xscreensaver/fishtank" --version > /dev/null || fail "the hack's link does not run fishtank"
  # Each setting's arguments, with the command's, as xscreensaver passes them.
  settings=$usr/share/xscreensaver/config/fishtank.xml
  command=$(xmllint --xpath 'string(/screensaver/command/@arg)' "$settings")
  count=$(xmllint --xpath 'count(//@arg-set)' "$settings")
  [ "$count" -gt 0 ] || fail "the settings file offers nothing"
  for i in $(seq "$count"); do
    set=$(xmllint --xpath "string((//@arg-set)[$i])" "$settings")
    # shellcheck disable=SC2086 # xscreensaver splits them into words too
    out=$(run "$usr/libexec/xscreensaver/fishtank" $command $set --version 2>&1) ||
      fail "the setting \"$set\" is refused: $out"
  done
  ;;
*) fail "unknown check $check" ;;
esac
