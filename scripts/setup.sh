#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine and prepares a
# Wine prefix with code page 932. Safe to run again: finished steps are skipped.
set -euo pipefail
source "$(dirname "$0")/env.sh"
tav_cleanup_on_exit

packages=(cmake ninja-build g++ python3 python3-ezdxf
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine64 wine32 xvfb xauth x11-utils locales imagemagick fonts-ipafont-gothic)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -q i386 || dpkg --add-architecture i386
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/tmp/tavolin-apt.log 2>&1 \
    || { tail -30 /tmp/tavolin-apt.log; exit 1; }
fi

if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  echo "setup: generating the ja_JP.UTF-8 locale"
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

prefix_ready() { [ -f "$WINEPREFIX/system.reg" ] && [ -d "$WINEPREFIX/drive_c/windows/syswow64" ] && [ -f "$WINEPREFIX/.tavolin-unmanaged" ]; }
if prefix_ready; then
  echo "setup: ready (WINEPREFIX=$WINEPREFIX)"
  exit 0
fi
tav_start_display
server_before="$(tav_wineserver_pid)"
if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
  echo "setup: creating the Wine prefix $WINEPREFIX"
  [ -z "$server_before" ] || { echo "setup: a wineserver still runs for $WINEPREFIX"; exit 1; }
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  log="$(dirname "$WINEPREFIX")/wineboot.log"
  tav_wine 64 300 wineboot -i </dev/null >"$log" 2>&1 || { tail -20 "$log"; exit 1; }
  /usr/lib/wine/wineserver -w </dev/null || true
  # A crashing program exits at once instead of waiting in the debugger.
  for bits in 64 32; do
    tav_wine "$bits" 60 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Debugger /d nodebugger.exe /f >/dev/null 2>&1
    tav_wine "$bits" 60 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Auto /d 1 /f >/dev/null 2>&1
  done
fi
if [ ! -f "$WINEPREFIX/.tavolin-unmanaged" ]; then
  # Without a window manager, Wine waits for one each time a shown window closes.
  tav_wine 64 60 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 \
    && touch "$WINEPREFIX/.tavolin-unmanaged"
fi
# The server these steps started ends by itself once they are done; wait for it.
[ -n "$server_before" ] || timeout 60 /usr/lib/wine/wineserver -w </dev/null || true
echo "setup: ready (WINEPREFIX=$WINEPREFIX)"
