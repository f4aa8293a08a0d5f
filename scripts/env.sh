# Common environment for running Windows programs under Wine; source it.
#
# A run has its own Wine prefix and its own virtual display unless the environment names them:
#   WINEPREFIX       default: build/wine-<TAV_PREFIX_NAME> of this tree (TAV_PREFIX_NAME: "test")
#   TAV_DISPLAY_NUM  default: a free display number, picked by Xvfb itself
# tav_start_display and tav_start_wineserver start only what is not running yet, and
# tav_stop_started (run on exit through tav_cleanup_on_exit) ends exactly what this shell started.
export TAV_ROOT="${TAV_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEPREFIX="${WINEPREFIX:-$TAV_ROOT/build/wine-${TAV_PREFIX_NAME:-test}}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export LC_ALL=ja_JP.UTF-8
export WINE64=/usr/lib/wine/wine64
export WINE32=/usr/lib/wine/wine
if [ -n "${TAV_DISPLAY_NUM:-}" ]; then
  export DISPLAY=":${TAV_DISPLAY_NUM}"
fi

tav_started_xvfb=""      # PID of the Xvfb this shell started
tav_started_server=""    # PID of the wineserver this shell started
tav_cleanup_hooks=()     # commands run first on exit (e.g. ending a program by its PID)
tav_guards=()            # PIDs of the watchers started by tav_guard

# tav_guard COMMAND: runs COMMAND once this shell is gone without having cleaned up (killed
# with SIGKILL, say), so that nothing it started outlives it. A clean exit ends the watcher.
tav_guard() {
  local owner=$$
  (
    trap '' HUP INT
    while kill -0 "$owner" 2>/dev/null; do sleep 1; done
    eval "$1"
  ) </dev/null >/dev/null 2>&1 &
  tav_guards+=("$!")
}

tav_display_alive() { xdpyinfo -display ":$1" >/dev/null 2>&1; }

tav_start_display() {
  if [ -n "${TAV_DISPLAY_NUM:-}" ]; then
    export DISPLAY=":${TAV_DISPLAY_NUM}"
    tav_display_alive "$TAV_DISPLAY_NUM" && return 0
    # A server that was killed leaves its lock and socket behind.
    rm -f "/tmp/.X${TAV_DISPLAY_NUM}-lock" "/tmp/.X11-unix/X${TAV_DISPLAY_NUM}"
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
    tav_started_xvfb=$!
    tav_guard "kill $tav_started_xvfb"
  else
    # Xvfb picks a free number itself and writes it to the descriptor.
    local numfile
    numfile="$(mktemp /tmp/tavolin-display.XXXXXX)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 </dev/null &
    tav_started_xvfb=$!
    tav_guard "kill $tav_started_xvfb"
    for _ in $(seq 1 100); do
      [ -s "$numfile" ] && break
      sleep 0.1
    done
    TAV_DISPLAY_NUM="$(tr -dc '0-9' <"$numfile")"
    rm -f "$numfile"
    [ -n "$TAV_DISPLAY_NUM" ] || { echo "env: Xvfb did not start" >&2; return 1; }
    export TAV_DISPLAY_NUM DISPLAY=":${TAV_DISPLAY_NUM}"
  fi
  for _ in $(seq 1 100); do
    tav_display_alive "$TAV_DISPLAY_NUM" && return 0
    sleep 0.1
  done
  echo "env: display $DISPLAY did not come up" >&2
  return 1
}

# The PID of the wineserver of $WINEPREFIX, if one runs: its working folder is named after
# the prefix's device and inode.
tav_wineserver_pid() {
  [ -d "$WINEPREFIX" ] || return 0
  local id p
  id="server-$(printf '%x-%x' "0x$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")"
  for p in /proc/[0-9]*; do
    case "$(readlink "$p/cwd" 2>/dev/null)" in
      */"$id") case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) echo "${p#/proc/}"; return 0 ;; esac ;;
    esac
  done
}

tav_start_wineserver() {
  [ -n "$(tav_wineserver_pid)" ] && return 0
  # A persistent server keeps every run of this shell warm; its output never goes to a pipe.
  /usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null || true
  # The server is found by its working folder, which it enters a moment after it starts.
  for _ in $(seq 1 50); do
    tav_started_server="$(tav_wineserver_pid)"
    [ -n "$tav_started_server" ] && break
    sleep 0.1
  done
  [ -n "$tav_started_server" ] && tav_guard "WINEPREFIX='$WINEPREFIX' /usr/lib/wine/wineserver -k"
  # The first program after the server starts launches Wine's own background processes
  # (services, the desktop); started here, they never inherit a test runner's pipes, which
  # would keep the runner waiting after its test has ended.
  timeout 60 "$WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || true
  timeout 60 "$WINE64" reg query 'HKCU\Control Panel\Desktop' </dev/null >/dev/null 2>&1 || true
  timeout 60 "$WINE64" rundll32 user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
  # The first 32-bit program of a prefix pays a cold start of its own.
  timeout 60 "$WINE32" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Waits up to SECONDS for a process to end.
tav_wait_gone() {
  local pid="$1" secs="$2"
  for _ in $(seq 1 $((secs * 10))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# Ends what this shell started, in reverse order: hooks, the wineserver with every Windows
# process of the prefix, the display.
tav_stop_started() {
  local hook guard
  for guard in "${tav_guards[@]}"; do kill "$guard" 2>/dev/null; done
  tav_guards=()
  for hook in "${tav_cleanup_hooks[@]}"; do eval "$hook" || true; done
  tav_cleanup_hooks=()
  if [ -n "$tav_started_server" ]; then
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 </dev/null || true
    tav_wait_gone "$tav_started_server" 10 || kill -9 "$tav_started_server" 2>/dev/null
    tav_started_server=""
  fi
  if [ -n "$tav_started_xvfb" ]; then
    kill "$tav_started_xvfb" 2>/dev/null
    tav_wait_gone "$tav_started_xvfb" 5 || kill -9 "$tav_started_xvfb" 2>/dev/null
    tav_started_xvfb=""
  fi
}

# Ends what this shell started on every exit, also on Ctrl-C and termination.
tav_cleanup_on_exit() {
  trap 'tav_stop_started' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}

# The Windows path of a Linux path, through Wine's Z: drive.
tav_winpath() { echo "Z:$(echo "$1" | sed 's|/|\\|g')"; }

# tav_wine BITS SECONDS PROGRAM ARGS...: runs a Windows program with a time limit.
tav_wine() {
  local bits="$1" secs="$2"
  shift 2
  local loader="$WINE64"
  [ "$bits" = 32 ] && loader="$WINE32"
  timeout --kill-after=5 "$secs" "$loader" "$@"
}
