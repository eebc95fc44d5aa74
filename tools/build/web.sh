#!/bin/sh
# Builds the browser page with Debian's emscripten into build-web/site:
# index.html with fishtank.js and fishtank.wasm for any static web server,
# and fishtank.html, the same in one file that plays when opened from disk.
# Installs what it needs when missing; the native build does not need it.
#
#   tools/build/web.sh           build the site
#   tools/build/web.sh --test    build it, then run its tests in headless Chromium
#                          and Firefox
#                          (they compare with build/fishtank: tools/build/setup.sh)
#
# FISHTANK_WEB_BUILD_DIR is the build directory (default build-web).
set -eu

PACKAGES="cmake make emscripten nodejs npm chromium firefox-esr"

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${FISHTANK_WEB_BUILD_DIR:-$root_dir/build-web}
case "${1:-}" in
  "" | --test) ;;
  *)
    echo "usage: tools/build/web.sh [--test]" >&2
    exit 2
    ;;
esac

# shellcheck disable=SC2086 # one word a package
"$root_dir/tools/build/install_packages.sh" $PACKAGES

# Debian's emscripten finds Debian's JavaScript modules only here.
export NODE_PATH=/usr/share/nodejs
node=$(command -v node)
toolchain=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$node" > /dev/null
cmake --build "$build_dir" -j "$(nproc)"

site=$(cd "$build_dir/site" && pwd)
kib() { echo "$(($(wc -c < "$1") / 1024)) KiB"; }
echo "web.sh: the site is in $site, $(du -sk "$site" | cut -f1) KiB:"
echo "  index.html with fishtank.js ($(kib "$site/fishtank.js")) and fishtank.wasm ($(kib "$site/fishtank.wasm"))" \
  "for a web server; fishtank.html ($(kib "$site/fishtank.html")) to open from disk"

[ "${1:-}" != --test ] || FISHTANK_WEB_BUILD_DIR="$build_dir" exec "$root_dir/tests/web/web_test.sh"
