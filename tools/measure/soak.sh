#!/bin/sh
# The long runs: the aquarium for a day of display frames (6,000,000 at
# 70 Hz) under AddressSanitizer and UndefinedBehaviorSanitizer, and for ten
# days (60,000,000) optimised, each watched at every frame by the soak test
# (creatures in their rows, nothing drawn past the picture, flat memory),
# with the peak memory of each run from /usr/bin/time.
#
#   tools/measure/soak.sh            both runs, side by side (about 15 minutes)
#   tools/measure/soak.sh sanitized  the day under the sanitizers only
#   tools/measure/soak.sh long       the ten days only
#
# FISHTANK_SOAK_DAY_FRAMES and FISHTANK_SOAK_LONG_FRAMES change the lengths;
# FISHTANK_SOAK_ASAN_DIR and FISHTANK_SOAK_RELEASE_DIR the build directories.
# Logs go to $FISHTANK_SOAK_LOG_DIR (default: the build directories).
set -eu

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
what=${1:-all}
day_frames=${FISHTANK_SOAK_DAY_FRAMES:-6000000}
long_frames=${FISHTANK_SOAK_LONG_FRAMES:-60000000}
asan_dir=${FISHTANK_SOAK_ASAN_DIR:-$root_dir/build-soak-asan}
release_dir=${FISHTANK_SOAK_RELEASE_DIR:-$root_dir/build-soak}

case "$what" in
  all | sanitized | long) ;;
  *)
    echo "usage: tools/measure/soak.sh [all|sanitized|long]" >&2
    exit 2
    ;;
esac

build() {
  dir=$1
  shift
  cmake -S "$root_dir" -B "$dir" "$@" > /dev/null
  cmake --build "$dir" -j "$(nproc)" --target fishtank_app_tests > /dev/null
}

# soak NAME BUILD_DIR FRAMES [ENV...]: one run of the soak test; its verdict
# is the test's.
soak() {
  name=$1 dir=$2 frames=$3
  shift 3
  log=${FISHTANK_SOAK_LOG_DIR:-$dir}/soak-$name.log
  # A copy, so that a rebuild during the run cannot touch the binary.
  binary=$(mktemp "${TMPDIR:-/tmp}/fishtank-soak-$name.XXXXXX")
  cp "$dir/fishtank_app_tests" "$binary"
  chmod +x "$binary"
  echo "soak $name: $frames aquarium frames, log $log"
  start=$(date +%s)
  if env "$@" FISHTANK_SOAK_FRAMES="$frames" /usr/bin/time -v "$binary" \
    --gtest_filter='AppSoakAquarium.*' > "$log" 2>&1; then
    verdict=passed
  else
    verdict=FAILED
  fi
  rm -f "$binary"
  grep -E '^\[ soak|Failure|Which is|ERROR|runtime error|Maximum resident' "$log" || true
  echo "soak $name: $verdict in $(($(date +%s) - start)) s"
  [ "$verdict" = passed ]
}

status=0
if [ "$what" != long ]; then
  build "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFISHTANK_SANITIZE=ON
fi
if [ "$what" != sanitized ]; then
  build "$release_dir" -DCMAKE_BUILD_TYPE=Release
fi

pids=""
if [ "$what" != long ]; then
  soak sanitized "$asan_dir" "$day_frames" FISHTANK_SANITIZED=1 \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 &
  pids="$pids $!"
fi
if [ "$what" != sanitized ]; then
  soak long "$release_dir" "$long_frames" &
  pids="$pids $!"
fi
for p in $pids; do wait "$p" || status=1; done
exit $status
