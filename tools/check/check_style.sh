#!/bin/sh
# Checks that the tree keeps its habits: every C++ file as clang-format
# writes it (.clang-format; data tables are fenced with `clang-format off`),
# and every shell script clean under shellcheck. Names each file that
# differs and fails; changes nothing. Installs what it needs when missing.
#   tools/check/check_style.sh
set -eu

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
"$root_dir/tools/build/install_packages.sh" git clang-format shellcheck
cd "$root_dir"

# The project's files, tracked or new (not the ignored ones, such as builds).
files() { git ls-files --cached --others --exclude-standard -- "$@"; }

failed=0
cxx=$(files '*.cpp' '*.h')
# shellcheck disable=SC2086 # one word a file: the project's names have no spaces
if ! clang-format --dry-run --Werror $cxx; then
  echo "check_style: the C++ files above differ from .clang-format; clang-format -i FILE mends them" >&2
  failed=1
fi

# Every shell script, by its name or by its first line.
scripts=$(files | while read -r f; do
  case $f in
    *.sh) echo "$f" ;;
    *) if [ -f "$f" ] && head -n 1 "$f" | grep -qE '^#!(/usr)?/bin/(env )?(ba|da)?sh'; then echo "$f"; fi ;;
  esac
done)
# shellcheck disable=SC2086 # one word a file, as above
if ! shellcheck $scripts; then
  echo "check_style: shellcheck objects to the scripts above" >&2
  failed=1
fi

[ "$failed" -eq 0 ] || exit 1
echo "check_style: $(echo "$cxx" | wc -l) C++ files formatted, $(echo "$scripts" | wc -l) shell scripts clean"
