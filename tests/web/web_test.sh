#!/bin/sh
# The browser page's tests (tests/web) in headless Chromium and Firefox,
# side by side, once tools/build/web.sh has built the page: the page is brought up to date first and
# compared with the native build's frames. Without a page build they are
# skipped (exit 77), so that the native tests need no emscripten.
#
# FISHTANK_WEB_BUILD_DIR: the page's build (default build-web);
# FISHTANK_BINARY: the native fishtank to compare with (default build/fishtank).
set -eu

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${FISHTANK_WEB_BUILD_DIR:-$root_dir/build-web}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  echo "SKIP: no page build in $build_dir (tools/build/web.sh makes one)"
  exit 77
fi
export NODE_PATH=/usr/share/nodejs
cmake --build "$build_dir" -j "$(nproc)" > /dev/null
# The tests run in tests/web: a build or binary named relative to here must
# still be found from there.
build_dir=$(cd "$build_dir" && pwd)
if [ -n "${FISHTANK_BINARY:-}" ]; then
  FISHTANK_BINARY=$(cd "$(dirname "$FISHTANK_BINARY")" && pwd)/$(basename "$FISHTANK_BINARY")
  export FISHTANK_BINARY
fi

cd "$root_dir/tests/web"
# The modules the lock file names, installed again only when it changes.
if ! cmp -s package-lock.json node_modules/.installed-lock.json 2> /dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-lock.json
fi
FISHTANK_SITE="$build_dir/site" exec node --test
