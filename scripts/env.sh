# Common environment for running Windows programs under Wine; source it.
# Starts a virtual display and a persistent wineserver when none runs yet.
export TAV_ROOT="${TAV_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-tavolin}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export LC_ALL=ja_JP.UTF-8
export TAV_DISPLAY_NUM="${TAV_DISPLAY_NUM:-97}"
export DISPLAY=":${TAV_DISPLAY_NUM}"
export WINE64=/usr/lib/wine/wine64
export WINE32=/usr/lib/wine/wine

tav_start_display() {
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    # A server that was killed leaves its lock and socket behind.
    rm -f "/tmp/.X${TAV_DISPLAY_NUM}-lock" "/tmp/.X11-unix/X${TAV_DISPLAY_NUM}"
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
    for _ in $(seq 1 100); do
      xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break
      sleep 0.1
    done
  fi
}

tav_start_wineserver() {
  # A persistent server keeps every run warm; its output never goes to a pipe.
  /usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null || true
  # The first program after the server starts launches Wine's own background processes
  # (services, the desktop); started here, they never inherit a test runner's pipes, which
  # would keep the runner waiting after its test has ended.
  if [ -z "${TAV_WINE_WARM:-}" ]; then
    timeout 60 "$WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || true
    timeout 60 "$WINE64" reg query 'HKCU\Control Panel\Desktop' </dev/null >/dev/null 2>&1 || true
    timeout 60 "$WINE64" rundll32 user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
    export TAV_WINE_WARM=1
  fi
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
