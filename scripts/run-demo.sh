#!/usr/bin/env bash
# Runs the demo program under wine64 on a virtual display.
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
out="$build/demo-output"
mkdir -p "$out"
source scripts/wine-env.sh
wine_env "$build"
cd "$build/bin"
winout="Z:${out//\//\\}"
xvfb-run -a -s "-screen 0 1024x768x24" "$WINE" quarls_demo.exe "$winout" | tee "$out/demo.txt"
echo "demo output: $out"
