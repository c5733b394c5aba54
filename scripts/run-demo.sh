#!/usr/bin/env bash
# Runs the demo program under wine64 on a virtual display.
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
out="$build/demo-output"
mkdir -p "$out"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export HOME="$build/home"
mkdir -p "$HOME"
echo 'pcm.!default { type null }' > "$HOME/.asoundrc"
cd "$build/bin"
winout="Z:${out//\//\\}"
xvfb-run -a -s "-screen 0 1024x768x24" /usr/lib/wine/wine64 quarls_demo.exe "$winout" | tee "$out/demo.txt"
echo "demo output: $out"
