#!/usr/bin/env bash
# Runs every Windows-side benchmark program of the x86-64 build under wine64.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/wine-env.sh"
wine_env "$build"
wine_session
cd "$build/bin"
for exe in *_bench.exe; do
  [ -e "$exe" ] || continue
  echo "== $exe"
  "$WINE" "$exe"
done
