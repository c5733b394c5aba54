#!/usr/bin/env bash
# Installs what the project needs from Debian's archive, only what is missing.
# Run as root. Idempotent: a second run installs nothing and fetches nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

PACKAGES=(
  cmake ninja-build make g++ clang libclang-rt-14-dev zlib1g-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  mingw-w64-i686-dev mingw-w64-x86-64-dev binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  wine64 xvfb xauth
  libgtest-dev libbenchmark-dev libpixman-1-dev libsdl2-dev libstb-dev
  dpkg-dev pkg-config python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_update=1
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages (${missing[*]}) and not root" >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]}"
  apt-get update -qq
  need_update=0
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# LZ4 has no Windows build in the archive: fetch Debian's source package once
# into third_party/ (ignored by git) and let the build compile it per compiler.
LZ4_DIR="$ROOT/third_party/lz4"
if [ ! -f "$LZ4_DIR/lib/lz4.c" ]; then
  echo "install-deps: fetching the lz4 source package"
  work="$ROOT/third_party/.apt-src"
  mkdir -p "$work/lists/partial" "$work/download"
  # A private sources list with deb-src entries mirroring the system's deb
  # entries, so the system's own lists stay untouched.
  : > "$work/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >> "$work/sources.list" || true
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      /^Types:/   { types=$0 }
      /^URIs:/    { uri=$2 }
      /^Suites:/  { suites=""; for (i=2;i<=NF;i++) suites=suites" "$i }
      /^Components:/ { comps=""; for (i=2;i<=NF;i++) comps=comps" "$i }
      /^Signed-By:/ { key=$2 }
      /^$/ { if (uri!="") { n=split(suites,s," "); for (i=1;i<=n;i++) print "deb-src [signed-by=" key "] " uri " " s[i] comps }; uri="" }
      END { if (uri!="") { n=split(suites,s," "); for (i=1;i<=n;i++) print "deb-src [signed-by=" key "] " uri " " s[i] comps } }
    ' "$f" >> "$work/sources.list"
  done
  opts=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$work/lists")
  apt-get "${opts[@]}" update -qq
  (cd "$work/download" && apt-get "${opts[@]}" source --download-only -qq lz4 >/dev/null)
  orig=$(ls "$work"/download/lz4_*.orig.tar.gz | head -1)
  rm -rf "$LZ4_DIR" && mkdir -p "$LZ4_DIR"
  tar -xzf "$orig" -C "$LZ4_DIR" --strip-components=1
  rm -rf "$work"
  test -f "$LZ4_DIR/lib/lz4.c"
fi
# The runtime for the 32-bit product's tests (wine32 under qemu-i386).
bash "$ROOT/scripts/install-i386-runtime.sh"
echo "install-deps: ready"
