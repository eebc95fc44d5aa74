#!/bin/sh
# Installs what fishtank needs on Debian 12 (only what is missing), then
# configures and builds it in ./build. Safe to run again.
set -eu

PACKAGES="cmake make g++ pkg-config libgtest-dev libbenchmark-dev libpng-dev libdeflate-dev libsdl2-dev ffmpeg xvfb x11-apps xauth openbox xdotool"
# The manual page, the checks of the installed files, the Debian package.
PACKAGES="$PACKAGES help2man mandoc man-db desktop-file-utils appstream file dpkg-dev lintian"
# The screensaver: Xlib for another program's window, and xscreensaver with
# xmllint for its tests.
PACKAGES="$PACKAGES libx11-dev libxext-dev xscreensaver libxml2-utils"
# Whom the window asks to keep the display on: a stand-in for the desktop's
# screen-saver service on a session bus of its own, and X's tools.
PACKAGES="$PACKAGES dbus-daemon python3-dbus python3-gi xdotool x11-utils"
# The window on Wayland: a headless compositor and its screenshots,
# and Wayland's client library.
PACKAGES="$PACKAGES libwayland-dev sway grim"

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${FISHTANK_BUILD_DIR:-$root_dir/build}
build_type=${FISHTANK_BUILD_TYPE:-Release}

# shellcheck disable=SC2086 # one word a package
"$root_dir/tools/build/install_packages.sh" $PACKAGES

# shellcheck disable=SC2086 # the caller's arguments, one word each
cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" ${FISHTANK_CMAKE_ARGS:-} > /dev/null
cmake --build "$build_dir" -j "$(nproc)"
