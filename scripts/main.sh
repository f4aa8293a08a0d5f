#!/usr/bin/env bash
# The main job: builds everything, registers the 64-bit library under Wine, starts the stand-in
# CAD application and runs the sample scripts of examples/ against it, printing what they got.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/env.sh"
bash "$root/scripts/setup.sh" || exit 1
bash "$root/scripts/build.sh" || exit 1
tav_start_display
tav_start_wineserver

tav_wine 64 120 regsvr32 /s "$(tav_winpath "$root/dist/x64/Tavolin.dll")" >/dev/null 2>&1 \
  || { echo "main: registration failed"; exit 1; }
cadsim_pid=""
if [ -f "$root/dist/x64/cadsim.exe" ]; then
  tav_wine 64 600 "$root/dist/x64/cadsim.exe" >/tmp/tavolin-main-cadsim.log 2>&1 &
  cadsim_pid=$!
  sleep 3
fi
status=0
for script in "$root"/examples/*.vbs; do
  echo "== $(basename "$script")"
  out="$(mktemp)"
  tav_wine 64 120 cscript //nologo "$(tav_winpath "$script")" >"$out" 2>/dev/null || status=1
  iconv -f CP932 -t UTF-8 "$out" 2>/dev/null || cat "$out"
  rm -f "$out"
done
[ -n "$cadsim_pid" ] && kill "$cadsim_pid" 2>/dev/null
exit $status
