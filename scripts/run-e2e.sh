#!/usr/bin/env bash
# Runs the end-to-end scripts with Wine's script host for one bitness.
#   run-e2e.sh 64|32 [script.vbs|script.js ...]
# Each script is converted to code page 932, a .vbs prefixed with tests/e2e/lib/harness.vbs (a
# .js brings its own checks and prints the same result line), and run with the arguments: tool
# folder, product folder, scratch folder (Windows paths). Scratch
# folders live under build/e2e/. The Wine prefix and the display are those of env.sh: the
# run's own unless WINEPREFIX and TAV_DISPLAY_NUM name others; what it starts, it ends.
set -uo pipefail
source "$(dirname "$0")/env.sh"
tav_cleanup_on_exit
bits="${1:-}"
[ "$bits" = 64 ] || [ "$bits" = 32 ] || { echo "usage: run-e2e.sh 64|32 [script.vbs ...]"; exit 2; }
shift
root="$TAV_ROOT"
if [ "$bits" = 64 ]; then
  arch=x64; regsvr='regsvr32'; cscript='cscript'
else
  arch=x86; regsvr='c:\windows\syswow64\regsvr32.exe'; cscript='c:\windows\syswow64\cscript.exe'
fi
dist="$root/dist/$arch"
tools="$root/build/$arch/testbin"
mkdir -p "$root/build/e2e"
scratch="$(mktemp -d "$root/build/e2e/$arch.XXXXXX")"
bash "$root/scripts/setup.sh" </dev/null >"$scratch/setup.log" 2>&1 || { cat "$scratch/setup.log"; exit 1; }
tav_start_display || exit 1
tav_start_wineserver
tav_wine "$bits" 120 "$regsvr" /s "$(tav_winpath "$dist/Tavolin.dll")" >"$scratch/regsvr32.log" 2>&1 \
  || { echo "e2e $arch: registration failed"; exit 1; }

scripts=("$@")
[ ${#scripts[@]} -eq 0 ] && scripts=("$root"/tests/e2e/*.vbs "$root"/tests/e2e/*.js)
passed=0
failed=0
for script in "${scripts[@]}"; do
  ext="${script##*.}"
  name="$(basename "$script" ".$ext")"
  work="$scratch/$name"
  mkdir -p "$work"
  if [ "$ext" = js ]; then
    iconv -f UTF-8 -t CP932 "$script" >"$work/$name.js"
  else
    cat "$root/tests/e2e/lib/harness.vbs" "$script" | iconv -f UTF-8 -t CP932 >"$work/$name.vbs"
  fi
  tav_wine "$bits" 300 "$cscript" //nologo "$(tav_winpath "$work/$name.$ext")" \
    "$(tav_winpath "$tools")" "$(tav_winpath "$dist")" "$(tav_winpath "$work")" </dev/null >"$work/out.txt" 2>"$work/err.txt"
  rc=$?
  result="$(grep -a '^E2E-RESULT' "$work/out.txt" | tail -1)"
  if [ "$rc" -eq 0 ] && [ -n "$result" ] && echo "$result" | grep -q 'failed=0'; then
    passed=$((passed + 1))
    echo "e2e $arch: ok   $name (${result#E2E-RESULT })"
  else
    failed=$((failed + 1))
    echo "e2e $arch: FAIL $name (exit $rc, ${result:-no result line})"
    grep -a -v '^E2E-RESULT' "$work/out.txt" | head -40 | sed 's/^/    /'
  fi
done
echo "e2e $arch: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
