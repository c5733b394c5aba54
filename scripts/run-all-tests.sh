#!/usr/bin/env bash
# Runs every test of a built tree and ends with one closing line over all of
# them: "all tests: N passed, N failed".
set -uo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
total_pass=0 total_fail=0 status=0

count() {  # adds "N passed, N failed" from the last such line of a log
  local line p f
  line=$(grep -E '[0-9]+ passed, [0-9]+ failed' "$1" | tail -1)
  p=$(sed -E 's/.* ([0-9]+) passed.*/\1/' <<<"$line")
  f=$(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")
  total_pass=$((total_pass + ${p:-0})) total_fail=$((total_fail + ${f:-0}))
}

mkdir -p "$build/logs"

echo "== layers: includes point down only"
ly_pass=0 ly_fail=0
for args in "" "--self-test"; do
  if python3 scripts/check-layers.py $args; then ly_pass=$((ly_pass + 1)); else ly_fail=$((ly_fail + 1)); status=1; fi
done
echo "layers: $ly_pass passed, $ly_fail failed"
total_pass=$((total_pass + ly_pass)) total_fail=$((total_fail + ly_fail))

echo "== native tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
log="$build/logs/native.log"
"$build/native/native_tests" --gtest_brief=1 > "$log" 2>&1
rc=$?
p=$(sed -n 's/.*\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -1)
f=$(sed -n 's/^ *\([0-9]*\) FAILED TESTS*$/\1/p' "$log" | tail -1)
[ $rc -ne 0 ] && { tail -60 "$log"; status=1; [ -z "$f" ] && f=1; }
echo "native: ${p:-0} passed, ${f:-0} failed"
total_pass=$((total_pass + ${p:-0})) total_fail=$((total_fail + ${f:-0}))

echo "== fuzz targets (bounded runs)"
fz_pass=0 fz_fail=0
for target in "$build"/fuzz/*_fuzz; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  if "$target" "$corpus" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 \
       -print_final_stats=0 > "$build/logs/$name.log" 2>&1; then
    fz_pass=$((fz_pass + 1))
  else
    fz_fail=$((fz_fail + 1)); status=1
    echo "---- $name"; tail -40 "$build/logs/$name.log"
  fi
done
echo "fuzz: $fz_pass passed, $fz_fail failed"
total_pass=$((total_pass + fz_pass)) total_fail=$((total_fail + fz_fail))

echo "== export tables"
exp_pass=0 exp_fail=0
for arch in i686 x64; do
  objdump=x86_64-w64-mingw32-objdump
  [ $arch = i686 ] && objdump=i686-w64-mingw32-objdump
  if sh scripts/check-exports.sh "$build/$arch/bin/quarls.dll" $objdump; then
    exp_pass=$((exp_pass + 1))
  else
    exp_fail=$((exp_fail + 1)); status=1
  fi
  # The image plug-ins: exactly the plug-in contract's names.
  if sh scripts/check-plugin-exports.sh "$build/$arch/bin/plugins" $objdump; then
    exp_pass=$((exp_pass + 1))
  else
    exp_fail=$((exp_fail + 1)); status=1
  fi
done
echo "exports: $exp_pass passed, $exp_fail failed"
total_pass=$((total_pass + exp_pass)) total_fail=$((total_fail + exp_fail))

echo "== x86-64 tests under wine64"
log="$build/logs/wine.log"
xvfb-run -a -s "-screen 0 1024x768x24" bash scripts/run-wine-tests.sh "$build/x64" > "$log" 2>&1 || status=1
grep -v '^x86-64 tests:' "$log"
count "$log"

# Test programs once more on another display depth: the display depth is
# read when the library loads, so each depth needs its own run.
display_depth_tests() {  # depth log-tag test-filter program...
  local depth=$1 tag=$2 filter=$3 log; shift 3
  log="$build/logs/wine$tag.log"
  echo "== x86-64 $*, $depth-bit display"
  GTEST_FILTER="$filter" TEST_LOG_TAG="$tag" xvfb-run -a -s "-screen 0 1024x768x$depth" \
    bash scripts/run-wine-tests.sh "$build/x64" "$@" > "$log" 2>&1 || status=1
  grep -v '^x86-64 tests:' "$log" | sed "s/^wine64 \([a-z_]*\):/wine64 \1 ($depth-bit display):/"
  count "$log"
}

# What the sound output plays, captured by ALSA's file plug-in in place of
# the null device.
echo "== x86-64 sound_tests, sound captured"
log="$build/logs/wine-capture.log"
capture="$(cd "$build/x64" && pwd)/sound-capture.raw"
rm -f "$capture"
SOUND_CAPTURE_FILE="$capture" GTEST_FILTER='SoundCapture.*' \
  TEST_LOG_TAG=-capture xvfb-run -a -s "-screen 0 1024x768x24" \
  bash scripts/run-wine-tests.sh "$build/x64" sound_tests > "$log" 2>&1 || status=1
grep -v '^x86-64 tests:' "$log" | sed "s/^wine64 \([a-z_]*\):/wine64 \1 (sound captured):/"
count "$log"

# The screen queries, system colours and shared palettes on an 8-bit display
# (a real palette device) and a 16-bit one.
screen_tests='Screen.*:SystemColors.*:FreshSystemColors.*:SharedPalettes.*'
display_depth_tests 8 -8-bit "$screen_tests" surface_tests
display_depth_tests 16 -16-bit "$screen_tests" surface_tests
# The DIB-section and bitmap tests on an 8-bit display (palette colour
# tables).
display_depth_tests 8 -gdi-8-bit '*' gdi_tests bitmap_tests

# Full-screen tests switch display modes, which works only inside Wine's
# virtual desktop: one program with a test filter, counted like the others.
virtual_desktop_tests() {  # program filter
  local program=$1 filter=$2 log="$build/logs/wine-full-screen-$1.log" p f
  echo "== x86-64 $program full-screen tests in a virtual desktop"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    source scripts/wine-env.sh; wine_env "$1"; wine_session
    cd "$1/bin" && QUARLS_FULLSCREEN_DESKTOP=1 "$WINE" explorer /desktop=quarls,1024x768 \
      "$2.exe" --gtest_brief=1 --gtest_filter="$3"' _ "$(cd "$build/x64" && pwd)" "$program" "$filter" \
    > "$log" 2>&1
  p=$(sed -n 's/.*\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -1)
  f=$(sed -n 's/^ *\([0-9]*\) FAILED TESTS*$/\1/p' "$log" | tail -1)
  [ -z "$p" ] && [ -z "$f" ] && f=1
  [ "${f:-0}" -gt 0 ] && { tail -40 "$log"; status=1; }
  echo "wine64 $program (virtual desktop): ${p:-0} passed, ${f:-0} failed"
  total_pass=$((total_pass + ${p:-0})) total_fail=$((total_fail + ${f:-0}))
}
virtual_desktop_tests gdi_tests 'FullScreen.*'
virtual_desktop_tests frame_tests 'FrameFullScreen*'
# ---- end of the GDI and frame full-screen steps ----

# Realising the application palette in frames' window DCs on an 8-bit
# display, where the palette really reaches the display.
display_depth_tests 8 -frame-8-bit 'AppPalette.*' frame_tests
# Bank images on an 8-bit display: colour tables of packed DIBs, palettes.
display_depth_tests 8 -images-8-bit '*' images_tests
# The image selector's preview on an 8-bit display: its palette realised.
display_depth_tests 8 -selector-8-bit 'Pane.Paletted*' selector_tests

echo "== i686 product suite under emulation"
log="$build/logs/i686.log"
xvfb-run -a -s "-screen 0 1024x768x24" bash scripts/run-i686-tests.sh "$build/i686" "$build/x64" \
  > "$log" 2>&1 || status=1
cat "$log"
count "$log"

echo "all tests: $total_pass passed, $total_fail failed"
exit $status
