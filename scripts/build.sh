#!/usr/bin/env bash
# Builds everything: the native build (portable code and its tests) and the 64-bit and
# 32-bit Windows builds (Tavolin.dll, cadsim.exe, Windows tests) into build/ and dist/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${TAV_JOBS:-$(nproc)}"
configure() {
  local dir="$1"
  shift
  if [ ! -f "$root/build/$dir/build.ninja" ]; then
    cmake -S "$root" -B "$root/build/$dir" -G Ninja "$@" >"$root/build/$dir.configure.log" 2>&1 \
      || { cat "$root/build/$dir.configure.log"; exit 1; }
  fi
}
mkdir -p "$root/build"
configure native
configure x64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x64.cmake"
configure x86 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86.cmake"
for dir in native x64 x86; do
  echo "build: $dir"
  cmake --build "$root/build/$dir" -j "$jobs" >"$root/build/$dir.build.log" 2>&1 \
    || { grep -E 'error|Error|FAILED' -A3 "$root/build/$dir.build.log" | head -60; exit 1; }
done
echo "build: done (dist/x64, dist/x86)"
