#!/usr/bin/env bash
# Runs every Windows-side benchmark program of the x86-64 build under wine64.
set -euo pipefail
build=$(cd "$1" && pwd)
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export HOME="$build/home"
mkdir -p "$HOME"
cd "$build/bin"
for exe in *_bench.exe; do
  [ -e "$exe" ] || continue
  echo "== $exe"
  /usr/lib/wine/wine64 "$exe"
done
