#!/usr/bin/env bash
# Runs the 32-bit product's focused suite (product_tests.exe of the i686
# build) once, as one process, through qemu-i386 user-mode emulation. Call it
# inside xvfb-run.
#
# The program runs in the x86-64 build's prefix, which carries a 32-bit half
# (created while wine32 is installed): the wine server and the session's
# services then run natively and only the test program itself is emulated.
# A pure 32-bit prefix would emulate the whole session start as well, which
# takes several minutes on these machines.
# Usage: run-i686-tests.sh I686_BUILD_DIR X64_BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
x64=$(cd "$2" && pwd)
bin="$build/bin"
source "$(dirname "$0")/wine-env.sh"
wine_env "$x64"
mkdir -p "$build/test-logs"
wine_session

log="$build/test-logs/product_tests.log"
(cd "$bin" && "$WINE" product_tests.exe --gtest_brief=1) > "$log" 2>&1
rc=$?
p=$(sed -n 's/.*\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -1)
f=$(sed -n 's/^ *\([0-9]*\) FAILED TESTS*$/\1/p' "$log" | tail -1)
p=${p:-0} f=${f:-0}
[ $rc -ne 0 ] && [ "$f" -eq 0 ] && f=1
if [ $rc -ne 0 ] || [ "$p" -eq 0 ]; then
  echo "---- product_tests, i686 (exit $rc) ----"
  grep -v '^\[ *\(RUN\|OK\) *\]' "$log" | tail -60
fi
echo "i686 product_tests: $p passed, $f failed"
[ $rc -eq 0 ] && [ "$p" -gt 0 ]
