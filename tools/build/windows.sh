#!/bin/sh
# Cross-builds fishtank for 64-bit Windows with MinGW-w64 into build-windows/:
# fishtank.exe and fishtank.scr (the screensaver), statically linked (no DLL
# beside them), fishtank-VERSION-windows.zip with both and a read-me, and
# fishtank-VERSION-setup.exe, an installer for the current user
# (dist/windows/fishtank.nsi).
# Programs the build runs go through Wine, in a Wine prefix of the build
# directory's own.
# Installs what it needs when missing; the Linux build does not need it.
#
#   tools/build/windows.sh           build
#   tools/build/windows.sh --test    build, then run the Windows tests under Wine
#                              (they compare with build/fishtank: tools/build/setup.sh)
#
# FISHTANK_WINDOWS_BUILD_DIR is the build directory (default build-windows).
set -eu

PACKAGES="cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 zip nsis"

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${FISHTANK_WINDOWS_BUILD_DIR:-$root_dir/build-windows}
case "${1:-}" in
  "" | --test) ;;
  *)
    echo "usage: tools/build/windows.sh [--test]" >&2
    exit 2
    ;;
esac

# shellcheck disable=SC2086 # the packages, one word each
"$root_dir/tools/build/install_packages.sh" $PACKAGES

. "$root_dir/tools/build/wine_env.sh"
wine_env "$build_dir/wine"
cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root_dir/cmake/mingw-w64.cmake" > /dev/null
cmake --build "$build_dir" -j "$(nproc)"

# The zip: made afresh beside the programs, then named.
version=$(sed -n 's/^project(fishtank VERSION \([0-9.]*\).*/\1/p' "$root_dir/CMakeLists.txt")
zip_file=$build_dir/fishtank-$version-windows.zip
rm -f "$zip_file.tmp"
zip -q -j -X "$zip_file.tmp" "$build_dir/fishtank.exe" "$build_dir/fishtank.scr" "$build_dir/README.txt"
mv "$zip_file.tmp" "$zip_file"
setup_file=$build_dir/fishtank-$version-setup.exe
makensis -V2 -DVERSION="$version" -DBUILD="$build_dir" -DSOURCE="$root_dir" -DOUT="$setup_file.tmp" \
  "$root_dir/dist/windows/fishtank.nsi"
mv "$setup_file.tmp" "$setup_file"

[ "${1:-}" != --test ] || FISHTANK_WINDOWS_BUILD_DIR="$build_dir" exec "$root_dir/tests/windows/windows_test.sh"
