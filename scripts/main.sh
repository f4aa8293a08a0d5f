#!/usr/bin/env bash
# The main job: builds everything, registers the 64-bit library under Wine, starts the stand-in
# CAD application with the tour's user (examples/tour-scenario.txt), runs the tour
# (examples/tour.vbs) and then the other sample scripts of examples/ against it, printing what
# they got. Screenshots of cadsim and of the dialogs land in build/main/shots/, the tour's
# diagnostic trace in build/main/tour-trace.txt.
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
  "$WINE64" "$root/dist/x64/cadsim.exe" --scenario "$(tav_winpath "$root/examples/tour-scenario.txt")" \
    --log "$(tav_winpath "$root/build/main/cadsim-input.log")" </dev/null >"$root/build/main/cadsim.log" 2>&1 &
  cadsim_pid=$!
  tav_cleanup_hooks+=("kill $cadsim_pid 2>/dev/null; tav_wait_gone $cadsim_pid 5 || kill -9 $cadsim_pid 2>/dev/null")
  sleep 3
fi

# The screenshot taker: for each NAME.shot the tour leaves in the folder (holding a delay in
# ms), it waits that long and saves the whole screen as NAME.png.
shots="$root/build/main/shots"
rm -rf "$shots"
mkdir -p "$shots"
(
  while :; do
    for req in "$shots"/*.shot; do
      [ -e "$req" ] || continue
      name="$(basename "$req" .shot)"
      delay="$(tr -dc 0-9 <"$req")"
      rm -f "$req"
      sleep "$(awk -v ms="${delay:-0}" 'BEGIN { printf "%.3f", ms / 1000 }')"
      import -display "$DISPLAY" -window root "$shots/$name.tmp.png" 2>/dev/null && mv "$shots/$name.tmp.png" "$shots/$name.png"
    done
    sleep 0.1
  done
) </dev/null >/dev/null 2>&1 &
shooter_pid=$!
tav_cleanup_hooks+=("kill $shooter_pid 2>/dev/null")

status=0
run_sample() {
  local script="$1"
  shift
  echo "== $(basename "$script")"
  out="$root/build/main/$(basename "$script" .vbs).out"
  tav_wine 64 120 cscript //nologo "$(tav_winpath "$script")" "$@" </dev/null >"$out" 2>/dev/null || status=1
  iconv -f CP932 -t UTF-8 "$out" 2>/dev/null || cat "$out"
}

# The tour first, with the helpers that play the user on its dialogs and the trace switched on.
trace="$root/build/main/tour-trace.txt"
rm -f "$trace"
TAVOLIN_TRACE="$(tav_winpath "$trace")" run_sample "$root/examples/tour.vbs" \
  "/tools:$(tav_winpath "$root/build/x64/testbin")" "/shots:$(tav_winpath "$shots")"
echo
echo "screenshots: $(cd "$shots" && ls *.png 2>/dev/null | tr '\n' ' ')(in $shots)"
[ -f "$trace" ] && echo "trace: $(wc -l <"$trace") lines in $trace"

for script in "$root"/examples/*.vbs; do
  case "$(basename "$script")" in
    tour.vbs) continue ;;
    dialog-builder.vbs)
      # It waits for a person; a helper plays one (draws a circle, then closes the dialog).
      if [ -f "$root/build/x64/testbin/dlgplay.exe" ]; then
        "$WINE64" "$root/build/x64/testbin/dlgplay.exe" "Circle tool" "$(tav_winpath "$root/build/main/dlgplay.log")" \
          "$(tav_winpath "$root/build/main")" sleep:1000 click:Draw sleep:1000 click:OK </dev/null >/dev/null 2>&1 &
        player_pid=$!
        tav_cleanup_hooks+=("kill $player_pid 2>/dev/null")
        run_sample "$script"
      else
        echo "== $(basename "$script") (skipped: it waits for a person)"
      fi
      continue ;;
  esac
  run_sample "$script"
done
exit $status
