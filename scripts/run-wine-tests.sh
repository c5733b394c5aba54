#!/usr/bin/env bash
# Runs the x86-64 test programs under wine64, each once as a whole, with one
# persistent wine server, a prefix inside the build folder and a null ALSA
# device. Call it inside xvfb-run. Prints one summary line per program and a
# closing "N passed, N failed" line over all test cases.
# Usage: run-wine-tests.sh BUILD_DIR [PROGRAM...]
# GTEST_FILTER, when set, selects test cases; TEST_LOG_TAG is added to the
# names of the per-program logs (for runs on other displays).
set -uo pipefail
build=$(cd "$1" && pwd); shift
bin="$build/bin"
source "$(dirname "$0")/wine-env.sh"
wine_env "$build"
wine_session

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for p in "$bin"/*_tests.exe; do programs+=("$(basename "$p" .exe)"); done
fi

passed=0 failed=0 broken=0
mkdir -p "$build/test-logs"
for name in "${programs[@]}"; do
  log="$build/test-logs/$name${TEST_LOG_TAG:-}.log"
  (cd "$bin" && "$WINE" "$name.exe" --gtest_brief=1) > "$log" 2>&1
  rc=$?
  p=$(sed -n 's/.*\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -1)
  f=$(sed -n 's/^ *\([0-9]*\) FAILED TESTS*$/\1/p' "$log" | tail -1)
  p=${p:-0} f=${f:-0}
  # A program that crashed or exited early still counts as one failure.
  [ $rc -ne 0 ] && [ "$f" -eq 0 ] && f=1
  passed=$((passed + p)) failed=$((failed + f))
  if [ $rc -ne 0 ] || [ "$f" -gt 0 ] || [ "$p" -eq 0 ]; then
    broken=$((broken + 1))
    echo "---- $name (exit $rc) ----"
    grep -v '^\[ *\(RUN\|OK\) *\]' "$log" | tail -60
  fi
  echo "wine64 $name: $p passed, $f failed"
done
echo "x86-64 tests: $passed passed, $failed failed"
[ $broken -eq 0 ]
