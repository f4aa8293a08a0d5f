#!/usr/bin/env bash
# Runs every test: set-up, the full build, native unit tests, Windows tests under Wine for
# both bitnesses, and the VBScript end-to-end scripts for both bitnesses.
# The run has its own Wine prefix (build/wine-test) and its own virtual display, and ends both
# on exit, unless WINEPREFIX and TAV_DISPLAY_NUM name others.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/env.sh"
tav_cleanup_on_exit
bash "$root/scripts/setup.sh" </dev/null || exit 1
bash "$root/scripts/build.sh" </dev/null || exit 1
tav_start_display || exit 1
tav_start_wineserver
echo "== Wine prefix $WINEPREFIX, display $DISPLAY"

# Between stages, ends every Windows program still running in this run's own prefix (a test
# ended by its time-out cannot stop what it started), then starts the server again.
fresh_wine() {
  [ -n "$tav_started_server" ] || return 0
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 </dev/null || true
  tav_wait_gone "$tav_started_server" 10 || kill -9 "$tav_started_server" 2>/dev/null
  tav_started_server=""
  tav_start_wineserver
}

status=0
total_passed=0
total_failed=0
count_ctest() {
  # "100% tests passed, 0 tests failed out of 7"
  local line passed failed all
  line="$(grep -a 'tests passed, ' "$1" | tail -1)"
  [ -z "$line" ] && return
  failed="$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')"
  all="$(echo "$line" | sed -E 's/.* out of ([0-9]+).*/\1/')"
  passed=$((all - failed))
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
}
run_ctest() {
  local dir="$1" jobs="$2" repeat="${3:-}"
  local log="$root/build/$dir.ctest.log"
  echo "== ctest $dir"
  ctest --test-dir "$root/build/$dir" --output-on-failure -j "$jobs" $repeat </dev/null >"$log" 2>&1
  local rc=$?
  tail -4 "$log"
  if [ $rc -eq 0 ] && grep -a -q -E ': Failure$' "$log"; then
    # Passed on its second run: the first run's failures stay visible.
    echo "-- passed only on a second run; the first run's failures:"
    grep -a -E '^\[  FAILED  \]' "$log" | sort -u | head -20
    grep -a -A10 -E ': Failure$' "$log" | head -60
  fi
  if [ $rc -ne 0 ]; then
    status=1
    # What failed and why: the failed tests, each failed expectation with its values, and
    # the last lines before a test that ended without a verdict (a crash or a time-out).
    grep -a -E '\*\*\*|^\[  FAILED  \]' "$log" | sort -u | head -40
    grep -a -A10 -E ': Failure$' "$log" | head -120
    grep -a -B15 -E '\*\*\*(Exception|Timeout)|Exit code' "$log" | head -60
  fi
  count_ctest "$log"
}
run_ctest native "$(nproc)"
# Windows tests share one display and the foreground window: one at a time. A Windows test
# executable that fails runs once more (real windows under Wine lose a race now and then, the
# foreground above all); a fault shows in both runs, and a failure of the first run is printed
# even when the second passes.
run_ctest x64 1 "--repeat until-pass:2"
fresh_wine
run_ctest x86 1 "--repeat until-pass:2"

for bits in 64 32; do
  fresh_wine
  echo "== e2e $bits-bit"
  log="$root/build/e2e-$bits.log"
  bash "$root/scripts/run-e2e.sh" "$bits" </dev/null >"$log" 2>&1 || status=1
  cat "$log"
  line="$(grep -a -E '^e2e x(64|86): [0-9]+ passed, [0-9]+ failed' "$log" | tail -1)"
  if [ -n "$line" ]; then
    total_passed=$((total_passed + $(echo "$line" | sed -E 's/.*: ([0-9]+) passed.*/\1/')))
    total_failed=$((total_failed + $(echo "$line" | sed -E 's/.* ([0-9]+) failed.*/\1/')))
  else
    total_failed=$((total_failed + 1))
  fi
done

fresh_wine
echo "== package"
log="$root/build/package-test.log"
bash "$root/tests/package/package_test.sh" </dev/null >"$log" 2>&1 || status=1
cat "$log"
line="$(grep -a -E '^package: [0-9]+ passed, [0-9]+ failed' "$log" | tail -1)"
if [ -n "$line" ]; then
  total_passed=$((total_passed + $(echo "$line" | sed -E 's/.*: ([0-9]+) passed.*/\1/')))
  total_failed=$((total_failed + $(echo "$line" | sed -E 's/.* ([0-9]+) failed.*/\1/')))
else
  total_failed=$((total_failed + 1))
fi

echo "tests: $total_passed passed, $total_failed failed"
[ $status -eq 0 ] && [ $total_failed -eq 0 ]
