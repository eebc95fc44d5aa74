#!/bin/sh
# Checks that the checkout holds nothing out of place: every tracked file
# lies in a folder of sources, docs or data (or is one of the few files of
# the root), and no file that is not tracked lies outside the build
# directories, whether .gitignore hides it or not (a screenshot, a log or a
# capture a test left behind). Names each such file and fails; changes
# nothing. Run by .ci/run after the tests, in a clean clone: a new file
# that is not yet added counts as left behind.
#   tools/check/tree_files.sh
set -eu

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root_dir"

# The folders of sources, docs and data, and the files of the root.
folders='app assets bench cmake dist docs gfx host platform scene tests text tools .ci'
root_files='README.md ARCHITECTURE.md LICENSE CMakeLists.txt .clang-format .clang-tidy .gitignore'
# What the builds and the tests' own tools make, and may leave.
built='^(build[^/]*/|tests/web/node_modules/|\.cache/)'

in_place() {
  top=${1%%/*}
  if [ "$top" = "$1" ]; then
    for root_file in $root_files; do [ "$1" = "$root_file" ] && return 0; done
    return 1
  fi
  for d in $folders; do [ "$top" = "$d" ] && return 0; done
  return 1
}

failed=0
misplaced=$(git ls-files | while read -r f; do in_place "$f" || echo "$f"; done)
if [ -n "$misplaced" ]; then
  printf '%s\n' "$misplaced" | sed 's/^/tree_files: tracked outside the folders of sources, docs and data: /' >&2
  failed=1
fi
# Every file git does not track, the ignored ones included.
left=$(git ls-files --others --directory | grep -Ev "$built" || true)
if [ -n "$left" ]; then
  printf '%s\n' "$left" | sed 's/^/tree_files: not tracked, outside the build directories: /' >&2
  failed=1
fi
[ "$failed" -eq 0 ] || exit 1
echo "tree_files: $(git ls-files | wc -l) tracked files in place, nothing left outside the build directories"
