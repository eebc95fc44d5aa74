#!/bin/sh
# Runs clang-tidy with the checks of .clang-tidy over every C++ file of the
# project that the build compiles (its compile_commands.json; the generated
# sources left out), several files at a time. Prints what it finds and
# fails on any finding; changes nothing. Installs clang-tidy when missing.
#   tools/check/check_tidy.sh [BUILD_DIR]   (default ./build, made by tools/build/setup.sh)
set -eu

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$root_dir/build}
"$root_dir/tools/build/install_packages.sh" clang-tidy
if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "check_tidy: no $build_dir/compile_commands.json; tools/build/setup.sh makes the build" >&2
  exit 2
fi

# The project's own sources, each once (a file built into two targets is
# listed twice).
root_re=$(printf '%s' "$root_dir" | sed 's/[]\\.*^$+?(){}|[]/\\&/g')
files=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build_dir/compile_commands.json" |
  grep -E "^$root_re/(app|assets|bench|gfx|host|platform|scene|tests|text|tools)/" | sort -u)
if [ -z "$files" ]; then
  echo "check_tidy: $build_dir/compile_commands.json names none of the project's files" >&2
  exit 2
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# Each file's findings into a file of their own, so that they are not mixed.
status=0
# shellcheck disable=SC2016 # the inner shell expands them
printf '%s\n' "$files" | xargs -P "$(nproc)" -I '{}' sh -c \
  'clang-tidy -p "$1" --quiet "$3" > "$2/$(echo "$3" | tr / _).log" 2>&1' sh "$build_dir" "$logs" '{}' || status=$?
# clang prints the count of the warnings it was told to leave out.
cat "$logs"/*.log | grep -Ev '^[0-9]+ warnings? generated\.$' || true
if [ "$status" -ne 0 ]; then
  echo "check_tidy: clang-tidy found the above (checks in .clang-tidy)" >&2
  exit 1
fi
echo "check_tidy: $(echo "$files" | wc -l) files pass the checks of .clang-tidy"
