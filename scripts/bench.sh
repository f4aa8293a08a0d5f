#!/usr/bin/env bash
# Runs every benchmark and prints one table: the DXF members through the DLL (x64 and x86,
# each figure against the line count of the same file), the native DXF figures, the prompt
# poll and Connect. Needs scripts/build.sh first; makes the 207 MiB drawing once.
#   bench.sh [--dll-x64 PATH] [--dll-x86 PATH] [--skip-native] [--skip-host]
# Other DLLs (an earlier build, say) are measured with the same client for a comparison.
set -uo pipefail
# Its own Wine prefix (build/wine-bench) and display unless WINEPREFIX and TAV_DISPLAY_NUM name
# others; it ends what it started before it exits, so that a run right after it is not hit by
# its clean-up.
export TAV_PREFIX_NAME=bench
source "$(dirname "$0")/env.sh"
tav_cleanup_on_exit
root="$TAV_ROOT"
bash "$root/scripts/setup.sh" </dev/null >/dev/null || exit 1
dll64="$root/dist/x64/Tavolin.dll"
dll32="$root/dist/x86/Tavolin.dll"
native=1
host=1
while [ $# -gt 0 ]; do
  case "$1" in
    --dll-x64) dll64="$2"; shift ;;
    --dll-x86) dll32="$2"; shift ;;
    --skip-native) native=0 ;;
    --skip-host) host=0 ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

data="$root/build/bench-data"
drawing="$data/big200.dxf"
mkdir -p "$data"
if [ ! -s "$drawing" ]; then
  echo "making $drawing (code page 932, CR LF; a few minutes)"
  /usr/bin/python3 "$root/tests/fixtures/dxf/tools/gen_dxf.py" "$drawing" 22502 >/dev/null || exit 1
fi
cat "$drawing" >/dev/null  # into the page cache
tav_start_display
tav_start_wineserver

# One case of bench_dxf_com in a process of its own: "case seconds rows peak_mib array_mib".
com_case() {
  local bits="$1" dll="$2" which="$3" arch=x64
  [ "$bits" = 32 ] && arch=x86
  tav_wine "$bits" 600 "$root/build/$arch/bench/dxf/bench_dxf_com.exe" "$(tav_winpath "$dll")" \
    "$(tav_winpath "$drawing")" "$which" 3 </dev/null 2>"$data/bench_dxf_com.err" | tr -d '\r' | tail -1
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# Best of three seconds of wc -l on the drawing: the baseline of every extraction.
wc_seconds() {
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N)
    wc -l "$drawing" >/dev/null
    t1=$(date +%s.%N)
    best=$(awk -v a="$t1" -v b="$t0" -v c="$best" 'BEGIN { d = a - b; if (c == "" || d < c) c = d; printf "%.4f", c }')
  done
  echo "$best"
}

echo
echo "DXF through the DLL, called late-bound as a script calls it ($(du -mL "$drawing" | cut -f1) MiB drawing)"
echo "  ratio: against wc -l on the same file (extractions) or a copy flushed to the disk (update);"
echo "  peak: resident MiB above the start during the call; held: resident MiB while the array is kept"
printf "  %-4s %-52s %9s %9s %9s %9s\n" bits what seconds ratio "peak MiB" "held MiB"
count=$(wc_seconds)
printf "  %-4s %-52s %9s %9s\n" "" "wc -l of the file" "$count" "1.00x"
for bits in 64 32; do
  dll="$dll64"
  [ "$bits" = 32 ] && dll="$dll32"
  read -r _ reads _ _ _ _ <<<"$(com_case "$bits" "$dll" read)"
  printf "  %-4s %-52s %9s %9s\n" "$bits" "reading the file (ReadFile, 1 MiB at a time)" "$reads" "$(ratio "$reads" "$count")x"
  for which in scan lines5 all12; do
    read -r name secs rows peak array held <<<"$(com_case "$bits" "$dll" "$which")"
    case "$which" in
      scan) what="DxfExtract ENTITIES matching nothing" ;;
      lines5) what="DxfExtract LINE 8|10|20|11|21 ($rows rows)" ;;
      all12) what="DxfExtract * with 12 groups ($rows rows)" ;;
    esac
    if [ "$name" = "$which" ] && [ "$secs" != failed ]; then
      printf "  %-4s %-52s %9s %9s %9s %9s\n" "$bits" "$what" "$secs" "$(ratio "$secs" "$count")x" "$peak" "$held"
    else
      printf "  %-4s %-52s %9s\n" "$bits" "$what" "failed: $(head -c 200 "$data/bench_dxf_com.err")"
    fi
  done
  read -r _ copy _ _ _ _ <<<"$(com_case "$bits" "$dll" copy)"
  read -r name secs rows peak _ _ <<<"$(com_case "$bits" "$dll" update)"
  printf "  %-4s %-52s %9s %9s\n" "$bits" "copy of the file flushed to the disk" "$copy" "1.00x"
  printf "  %-4s %-52s %9s %9s %9s\n" "$bits" "DxfUpdate of $rows changed cells until on the disk" "$secs" "$(ratio "$secs" "$copy")x" "$peak"
done

if [ "$native" = 1 ] && [ -x "$root/build/native/bench/bench_dxf" ]; then
  echo
  echo "DXF natively (bench_dxf)"
  "$root/build/native/bench/bench_dxf" "$data" | sed 's/^/  /'
fi

if [ "$host" = 1 ]; then
  for bits in 64 32; do
    arch=x64
    [ "$bits" = 32 ] && arch=x86
    for run in "command/bench_prompt" "command/bench_prompt --lines 10000 --runs 101" "host/bench_connect"; do
      exe="${run%% *}"
      args=""
      [ "$run" != "$exe" ] && args="${run#* }"
      [ -f "$root/build/$arch/bench/$exe.exe" ] || continue
      echo
      echo "$(basename "$exe") $args ($arch)"
      # shellcheck disable=SC2086
      tav_wine "$bits" 600 "$root/build/$arch/bench/$exe.exe" $args </dev/null 2>&1 | tr -d '\r' | sed 's/^/  /'
    done
  done
fi
