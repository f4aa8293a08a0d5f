#!/usr/bin/env bash
# The main job: builds everything, registers the 64-bit library under Wine, starts the stand-in
# CAD application and runs the sample scripts of examples/ against it, printing what they got.
# It has its own Wine prefix (build/wine-main) and virtual display unless WINEPREFIX and
# TAV_DISPLAY_NUM name others, and on every exit it ends what it started.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export TAV_PREFIX_NAME=main
source "$root/scripts/env.sh"
tav_cleanup_on_exit
bash "$root/scripts/setup.sh" </dev/null || exit 1
bash "$root/scripts/build.sh" </dev/null || exit 1
tav_start_display || exit 1
tav_start_wineserver

mkdir -p "$root/build/main"
tav_wine 64 120 regsvr32 /s "$(tav_winpath "$root/dist/x64/Tavolin.dll")" </dev/null >/dev/null 2>&1 \
  || { echo "main: registration failed"; exit 1; }
if [ -f "$root/dist/x64/cadsim.exe" ]; then
  # Started directly, so that $! is the program itself; it is ended by that PID on exit.
  "$WINE64" "$root/dist/x64/cadsim.exe" </dev/null >"$root/build/main/cadsim.log" 2>&1 &
  cadsim_pid=$!
  tav_cleanup_hooks+=("kill $cadsim_pid 2>/dev/null; tav_wait_gone $cadsim_pid 5 || kill -9 $cadsim_pid 2>/dev/null")
  sleep 3
fi
status=0
for script in "$root"/examples/*.vbs; do
  echo "== $(basename "$script")"
  out="$root/build/main/$(basename "$script" .vbs).out"
  tav_wine 64 120 cscript //nologo "$(tav_winpath "$script")" </dev/null >"$out" 2>/dev/null || status=1
  iconv -f CP932 -t UTF-8 "$out" 2>/dev/null || cat "$out"
done
exit $status
