#!/bin/sh
# Installs the Debian packages named that are missing (with sudo unless
# root). A package counts as there when another installed one provides it
# (nodejs from elsewhere brings npm, for one).
#   tools/build/install_packages.sh PACKAGE...
set -eu

provided=$(dpkg-query -W -f='${Status}|${Provides}\n' 2>/dev/null | grep '^install ok installed|' | cut -d'|' -f2 |
  tr ',' '\n' | sed 's/^ *//; s/ .*//')
missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
  printf '%s\n' "$provided" | grep -qx "$p" && continue
  missing="$missing $p"
done
[ -n "$missing" ] || exit 0
echo "fishtank setup: installing$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
# Wait for another apt-get or dpkg rather than fail at once.
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
# shellcheck disable=SC2086 # one word a package
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
