#!/usr/bin/env bash
# Builds the package for script authors: dist/Tavolin-<version>.zip with both bitnesses, the
# samples, the documentation, the licence and the install scripts, and
# dist/Tavolin-<version>-debug.zip with the debug files of the DLLs.
#   package.sh [--no-build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ "${1:-}" = "--no-build" ] || bash "$root/scripts/build.sh"
version="$(sed -n 's/^project(Tavolin VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
name="Tavolin-$version"
stage="$root/build/package/$name"
debug="$root/build/package/$name-debug"
rm -rf "$root/build/package"
mkdir -p "$stage" "$debug"

# Text for Windows: CRLF line ends; scripts and samples in the Japanese ANSI code page, which
# the script host reads (UTF-8 would garble Japanese prompt patterns).
windows_text() {  # windows_text SOURCE TARGET
  # A file that is no UTF-8 is in the ANSI code page already.
  if [[ "$1" == *.vbs || "$1" == *.js || "$1" == *.txt || "$1" == *.cmd ]] &&
     iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; then
    iconv -f UTF-8 -t CP932 "$1" | sed 's/\r*$/\r/' >"$2"
  else
    sed 's/\r*$/\r/' "$1" >"$2"
  fi
}

for arch in x64 x86; do
  prefix=x86_64-w64-mingw32
  [ "$arch" = x86 ] && prefix=i686-w64-mingw32
  mkdir -p "$stage/$arch" "$debug/$arch"
  for f in Tavolin.dll Tavolin.tlb cadsim.exe; do
    [ -f "$root/dist/$arch/$f" ] || { echo "package: dist/$arch/$f is missing"; exit 1; }
  done
  cp "$root/dist/$arch/Tavolin.dll" "$root/dist/$arch/Tavolin.tlb" "$stage/$arch/"
  "$prefix-objcopy" --strip-debug "$root/dist/$arch/cadsim.exe" "$stage/$arch/cadsim.exe"
  cp "$root/dist/$arch/debug/Tavolin.dll.debug" "$debug/$arch/"
done

mkdir -p "$stage/examples" "$stage/docs"
for f in "$root"/examples/*; do windows_text "$f" "$stage/examples/$(basename "$f")"; done
cp -r "$root/docs/." "$stage/docs/"
cp "$root/README.md" "$stage/README.md"
windows_text "$root/LICENSE" "$stage/LICENSE.txt"
windows_text "$root/package/install.cmd" "$stage/install.cmd"
windows_text "$root/package/uninstall.cmd" "$stage/uninstall.cmd"

rm -f "$root/dist/$name.zip" "$root/dist/$name-debug.zip"
(cd "$root/build/package" && zip -qr -X "$root/dist/$name.zip" "$name" && zip -qr -X "$root/dist/$name-debug.zip" "$name-debug")
echo "package: dist/$name.zip ($(du -k "$root/dist/$name.zip" | cut -f1) KiB), dist/$name-debug.zip"
