#!/bin/sh
# Builds fishtank for Linux on another CPU with Debian's cross compiler into
# build-cross/ARCH, runs its tests under qemu-user and prints the capture
# hash of the run through every phase (tools/check/capture_hash.sh), which is the
# same on every CPU.
#   tools/build/cross.sh ARCH [--hash-only]
#     ARCH: aarch64 (arm64), armhf (32-bit ARM), i686 (32-bit x86), s390x
#     (64-bit big-endian)
#     --hash-only: build and print the hash; no tests
# aarch64 is built with the window and packaged: build-cross/aarch64 then
# holds fishtank_VERSION_arm64.deb, checked by lintian. The others build the
# program without the window.
# The libraries come from Debian's packages for ARCH, downloaded with a
# package list of their own and unpacked into build-cross/ARCH/sysroot; the
# system's own package setup is left as it is.
# On i686, qemu-user hangs in any program that starts a thread: the tests do
# not run there, and the capture runs on one thread.
#
# FISHTANK_CROSS_DIR is the directory of the builds (default build-cross).
set -eu

usage() {
  echo "usage: tools/build/cross.sh aarch64|armhf|i686|s390x [--hash-only]" >&2
  exit 2
}
case $# in 1 | 2) ;; *) usage ;; esac
arch=$1
hash_only=false
case "${2:-}" in
  "") ;;
  --hash-only) hash_only=true ;;
  *) usage ;;
esac
case $arch in
  aarch64) compiler=aarch64-linux-gnu debarch=arm64 ;;
  armhf) compiler=arm-linux-gnueabihf debarch=armhf ;;
  i686) compiler=i686-linux-gnu debarch=i386 ;;
  s390x) compiler=s390x-linux-gnu debarch=s390x ;;
  *) usage ;;
esac
window=false
[ "$arch" = aarch64 ] && window=true

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
cross_dir=${FISHTANK_CROSS_DIR:-$root_dir/build-cross}
work=$cross_dir/$arch
build_dir=$work/build
sysroot=$work/sysroot

# The compiler, the emulator and what the build runs on this machine.
"$root_dir/tools/build/install_packages.sh" "g++-$compiler" qemu-user cmake make pkg-config help2man file dpkg-dev lintian

# The packages: the headers and link libraries by name, and the libraries
# the programs run with, with every library those need in turn.
develop="libpng-dev zlib1g-dev libdeflate-dev libgtest-dev"
runtime="libc6 libstdc++6 libgcc-s1 libpng16-16 zlib1g libdeflate0"
if $window; then
  develop="$develop libsdl2-dev libx11-dev libxext-dev x11proto-dev libwayland-dev libffi-dev"
  runtime="$runtime libsdl2-2.0-0 libx11-6 libxext6 libwayland-client0"
fi

# A package list for ARCH alone, in build-cross/ARCH/apt, from the system's
# sources.
apt=$work/apt
mkdir -p "$apt/lists/partial" "$apt/archives/partial"
: > "$apt/status"
set -- -o "Dir::State=$apt" -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status" \
  -o "Dir::Cache=$apt" -o "Dir::Cache::archives=$apt/archives" -o "APT::Architecture=$debarch" \
  -o "APT::Architectures=$debarch" -o Debug::NoLocking=1 -o "Acquire::Retries=3" -o APT::Sandbox::User=root
stamp=$apt/updated
if [ ! -f "$stamp" ] || [ -n "$(find "$stamp" -mmin +1440)" ]; then
  echo "cross: the package list for $debarch"
  apt-get "$@" -qq update
  touch "$stamp"
fi

# Every library that `runtime` needs, the first of each choice; packages
# that are no library (data, scripts) are not followed.
wanted=""
next=$runtime
while [ -n "$next" ]; do
  wanted="$wanted $next"
  # shellcheck disable=SC2086 # one word a package
  found=$(apt-cache "$@" depends --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances $next | awk '
      /^ \|(Pre)?Depends: / { if (!chosen && $2 !~ /^</) { print $2; chosen = 1 } next }
      /^  (Pre)?Depends: / { if (!chosen && $2 !~ /^</) print $2; chosen = 0; next }')
  next=""
  for p in $found; do
    case $p in lib* | zlib1g | gcc-*-base) ;; *) continue ;; esac
    case " $wanted $next " in *" $p "*) continue ;; esac
    next="$next $p"
  done
done
packages="$develop$wanted"

# Downloaded once, then unpacked anew when the list changed.
have() {
  for deb in "$apt/archives/$1"_*_"$debarch".deb "$apt/archives/$1"_*_all.deb; do
    [ -f "$deb" ] && return 0
  done
  return 1
}
for p in $packages; do
  have "$p" || echo "$p"
done > "$apt/missing"
if [ -s "$apt/missing" ]; then
  echo "cross: downloading $(wc -l < "$apt/missing") packages for $debarch"
  # shellcheck disable=SC2046 # one word a package
  (cd "$apt/archives" && apt-get "$@" -qq download $(cat "$apt/missing"))
fi
if [ ! -f "$sysroot/.packages" ] || [ "$(cat "$sysroot/.packages")" != "$packages" ]; then
  rm -rf "$sysroot"
  mkdir -p "$sysroot"
  for p in $packages; do
    for deb in "$apt/archives/${p}"_*_"$debarch".deb "$apt/archives/${p}"_*_all.deb; do
      [ -f "$deb" ] && dpkg-deb -x "$deb" "$sysroot"
    done
  done
  # Links that name a path from the root (zlib's libz.so) point into the
  # sysroot instead.
  find "$sysroot" -type l | while read -r link; do
    target=$(readlink "$link")
    case $target in
      /*) ln -sfn "$sysroot$target" "$link" ;;
    esac
  done
  printf '%s' "$packages" > "$sysroot/.packages"
fi

# The build: the tools of the build and the tests run under qemu.
features="-DFISHTANK_WINDOW=OFF"
$window && features="-DFISHTANK_WINDOW=ON"
tests=ON
$hash_only && tests=OFF
toolchain="-DCMAKE_TOOLCHAIN_FILE=$root_dir/cmake/debian-cross.cmake -DFISHTANK_CROSS_ARCH=$arch -DFISHTANK_SYSROOT=$sysroot"
# shellcheck disable=SC2086 # one word an argument
cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release $toolchain -DFISHTANK_BENCH=OFF \
  -DFISHTANK_TESTS=$tests $features > /dev/null
cmake --build "$build_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# The capture hash, beside this machine's when there is a build of it.
emulated=$build_dir/emulated/fishtank
if [ "$arch" = i686 ]; then
  # One thread: the show encodes its frames itself.
  hash=$(FISHTANK_CAPTURE_THREADS=0 "$root_dir/tools/check/capture_hash.sh" "$emulated")
else
  hash=$("$root_dir/tools/check/capture_hash.sh" "$emulated")
fi
echo "cross: $arch: $hash"
if [ -x "$root_dir/build/fishtank" ]; then
  native=$("$root_dir/tools/check/capture_hash.sh" "$root_dir/build/fishtank")
  if [ "$hash" != "$native" ]; then
    echo "cross: $arch's capture differs from this machine's: $native" >&2
    exit 1
  fi
  echo "cross: $arch's capture is this machine's"
fi
$hash_only && exit 0

# The tests: those that start a program start it through qemu.
if [ "$arch" = i686 ]; then
  echo "cross: i686 built; its tests do not run under qemu-user, which hangs in every threaded program"
else
  ctest --test-dir "$build_dir" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
fi

if $window; then
  # The package, built as tools/build/deb.sh builds it. Its dependencies:
  # dpkg-shlibdeps with the packages of ARCH that hold the libraries the
  # program links.
  control=$work/control
  rm -rf "$control"
  mkdir -p "$control/fishtank/debian"
  from=""
  for p in $runtime; do
    for deb in "$apt/archives/${p}"_*_"$debarch".deb; do dpkg-deb -R "$deb" "$control/$p"; done
    from="$from -S$control/$p"
  done
  printf 'Source: fishtank\n\nPackage: fishtank\nArchitecture: %s\n' "$debarch" > "$control/fishtank/debian/control"
  cp "$build_dir/fishtank" "$control/fishtank/"
  multiarch=$(dpkg-architecture -a"$debarch" -qDEB_HOST_MULTIARCH 2> /dev/null)
  # shellcheck disable=SC2086 # one option a package
  depends=$(cd "$control/fishtank" && DEB_HOST_ARCH=$debarch DEB_HOST_MULTIARCH=$multiarch \
    dpkg-shlibdeps -O $from fishtank 2> /dev/null | sed -n 's/^shlibs:Depends=//p')
  if [ -z "$depends" ]; then
    echo "cross: dpkg-shlibdeps found no dependencies of the program" >&2
    exit 1
  fi
  FISHTANK_DEB_BUILD_DIR=$work/deb DEB_HOST_ARCH=$debarch FISHTANK_DEB_DEPENDS=$depends \
    FISHTANK_DEB_CMAKE_ARGS="$toolchain -DFISHTANK_WINDOW=ON" "$root_dir/tools/build/deb.sh"
  # Its window beside this machine's, when there is a build of this machine.
  if [ -x "$root_dir/build/fishtank" ]; then
    "$root_dir/tests/cross/window_test.sh" "$(ls "$work"/deb/fishtank_*_"$debarch".deb)" "$sysroot"
  else
    echo "cross: the package's window is not compared: no build/fishtank (tools/build/setup.sh builds it)"
  fi
fi
