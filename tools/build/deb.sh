#!/bin/sh
# Builds the Debian package, fishtank_VERSION_ARCH.deb, and checks it with
# lintian. A build of its own (build-deb, or $FISHTANK_DEB_BUILD_DIR): the
# program goes to /usr/games as Debian's games do, built with Debian's
# hardening flags, and the files are dated by the last commit so that the
# same tree gives the same package. Installs what it needs when missing.
# tools/build/cross.sh packages for another CPU through here: it gives its
# toolchain in FISHTANK_DEB_CMAKE_ARGS, the package's dependencies in
# FISHTANK_DEB_DEPENDS, and the CPU's Debian name in DEB_HOST_ARCH, for
# that CPU's hardening flags.
set -eu

# The program's build, the manual page, and the packaging tools (CPack finds
# the executables with file, their dependencies with dpkg-shlibdeps).
PACKAGES="cmake make g++ pkg-config libpng-dev libdeflate-dev libsdl2-dev libx11-dev libxext-dev help2man file dpkg-dev lintian"

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${FISHTANK_DEB_BUILD_DIR:-$root_dir/build-deb}
# shellcheck disable=SC2086 # one word a package
"$root_dir/tools/build/install_packages.sh" $PACKAGES
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root_dir" log -1 --format=%ct 2> /dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
# Every hardening flag Debian knows, bindnow and PIE included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all

# shellcheck disable=SC2086 # the cross build's arguments, one word each
cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games -DFISHTANK_TESTS=OFF -DFISHTANK_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" ${FISHTANK_DEB_CMAKE_ARGS:-} \
  ${FISHTANK_DEB_DEPENDS:+"-DFISHTANK_DEB_DEPENDS=$FISHTANK_DEB_DEPENDS"} > /dev/null
cmake --build "$build_dir" -j "$(nproc)" > /dev/null
rm -f "$build_dir"/fishtank_*.deb
(cd "$build_dir" && cpack -G DEB > /dev/null)
deb=$(ls "$build_dir"/fishtank_*.deb)
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Section Depends Recommends Suggests
# Errors and warnings fail; the informational tags are shown.
lintian --fail-on error,warning --display-info "$deb"
# The menu entry starts the program where the package puts it: root's PATH
# has no /usr/games.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$unpacked"/usr/share/applications/*.desktop | while read -r exec; do
  if [ "$exec" != /usr/games/fishtank ] || [ ! -x "$unpacked$exec" ]; then
    echo "deb.sh: the desktop entry runs $exec, not /usr/games/fishtank in the package" >&2
    exit 1
  fi
done
