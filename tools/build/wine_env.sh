# shellcheck shell=sh
# Sourced by the Windows scripts: Wine quiet, in a prefix of our own, and
# without the offers to install Mono and Gecko that a new prefix makes.
#   wine_env PREFIX    sets WINE to the wine program
wine_env() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # shellcheck disable=SC2034 # read by the scripts that source this file
  WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
}
