#!/usr/bin/env bash
# The package as a script author meets it: unpacked into a fresh Wine prefix, installed for the
# machine and for the user, a sample run with both script hosts, and uninstalled without a key
# left behind.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/env.sh"
tav_cleanup_on_exit
work="$root/build/package-test"
rm -rf "$work"
mkdir -p "$work"
bash "$root/scripts/package.sh" --no-build >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
version="$(sed -n 's/^project(Tavolin VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
zip="$root/dist/Tavolin-$version.zip"

passed=0
failed=0
check() {  # check NAME COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "package: FAIL $1"; fi
}

# A prefix of its own, with its own server, ended when the test ends.
export WINEPREFIX="$work/prefix"
tav_start_display || exit 1
tav_cleanup_hooks+=('/usr/lib/wine/wineserver -k >/dev/null 2>&1 </dev/null')
tav_wine 64 300 wineboot -i >"$work/wineboot.log" 2>&1 || { tail "$work/wineboot.log"; exit 1; }
/usr/lib/wine/wineserver -w
for bits in 64 32; do
  tav_wine "$bits" 60 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
    /d nodebugger.exe /f >/dev/null 2>&1
done
mkdir -p "$WINEPREFIX/drive_c/Tools"
unzip -q "$zip" -d "$WINEPREFIX/drive_c/Tools"
dir="C:\\Tools\\Tavolin-$version"
check "unpacked layout" test -f "$WINEPREFIX/drive_c/Tools/Tavolin-$version/x86/Tavolin.dll" -a \
  -f "$WINEPREFIX/drive_c/Tools/Tavolin-$version/x64/Tavolin.tlb" -a \
  -f "$WINEPREFIX/drive_c/Tools/Tavolin-$version/install.cmd" -a \
  -f "$WINEPREFIX/drive_c/Tools/Tavolin-$version/LICENSE.txt"
check "no debug information in the package" test ! -e "$WINEPREFIX/drive_c/Tools/Tavolin-$version/x64/Tavolin.dll.debug"

# Every identifier the registration writes; none may be left after uninstalling.
identifiers='126AC162-E8F2-42B3-874E-EB7844F01781|111608F4-C533-4B91-9ED8-B88A400551A1|F05B21BD-DD07-4625-A4CE-504F228910A7|Tavolin\.Body'
registry_mentions() {  # registry_mentions FILE: lines of the hive that name the library
  /usr/lib/wine/wineserver -w
  grep -a -i -c -E "$identifiers" "$WINEPREFIX/$1" || true
}
# Header lines of the class, its name and the type library in the machine hive.
class_keys() {
  /usr/lib/wine/wineserver -w
  grep -a -i -c -E '^\[Software\\\\Classes\\\\(Wow6432Node\\\\)?(CLSID\\\\\{126AC162|TypeLib\\\\\{111608F4|Tavolin\.Body)' \
    "$WINEPREFIX/system.reg" || true
}
run_cmd() { TAVOLIN_QUIET=1 tav_wine 64 120 cmd /c "$@" >>"$work/cmd.log" 2>&1; }
sample_runs() {  # sample_runs BITS
  local cscript='cscript'
  [ "$1" = 32 ] && cscript='c:\windows\syswow64\cscript.exe'
  tav_wine "$1" 120 "$cscript" //nologo "$dir\\examples\\files-and-settings.vbs" >"$work/sample-$1.txt" 2>/dev/null
  grep -q 'This sample has run' "$work/sample-$1.txt"
}

check "machine install" run_cmd "$dir\\install.cmd" /machine
check "machine keys written" test "$(registry_mentions system.reg)" -gt 0 -a "$(class_keys)" -gt 0
check "64-bit sample runs" sample_runs 64
check "32-bit sample runs" sample_runs 32
check "machine uninstall" run_cmd "$dir\\uninstall.cmd" /machine
check "no machine key left" test "$(registry_mentions system.reg)" -eq 0

check "user install" run_cmd "$dir\\install.cmd"
check "user keys written" test "$(registry_mentions user.reg)" -gt 0
# Under Wine the interface keys of a per-user type library still land machine-wide (its
# registration ignores the redirected classes root in the other registry view); the class,
# its name and the type library are the user's.
check "no class keys machine-wide for the user" test "$(class_keys)" -eq 0
check "user uninstall" run_cmd "$dir\\uninstall.cmd"
check "no user key left" test "$(registry_mentions user.reg)" -eq 0
check "no machine key left after the user's uninstall" test "$(registry_mentions system.reg)" -eq 0

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
